#pragma once

// What the About dialog says about the program itself: its addresses and its copyright line
// (UTF-8 text). Changing them here changes the dialog and nothing else.
namespace AboutSettings {

// The web address without a scheme; the dialog's link puts "http://" in front.
inline constexpr char kWebAddress[] = "vetrink.example.org";
inline constexpr char kMailAddress[] = "vetrink@example.org";
inline constexpr char kCopyright[] = "© 2026 Vetrink, GPL-2.0-or-later";

// The dialog's stored picture, built in through the resource system.
inline constexpr char kPictureResource[] = ":/about/Image1.bin";

} // namespace AboutSettings
