// The menu pictures and the program's icon, painted in code rather than loaded from files.

#pragma once

class QIcon;
class QPainter;
class QRectF;

// The program's own pictures, painted with QPainter at whatever size is asked, so they stay sharp
// at any device pixel ratio: the five menu images and the program's icon. Nothing here is loaded
// from a file.
enum class Picture {
    Sheet, // a blank sheet of paper: start again
    Clock, // a clock face: pause
    Gear, // a gear wheel: settings
    Exit, // a red EXIT sign: quit
    Info, // a blue disc with a white letter i: about
    Program, // a person typing at a keyboard: the program's icon
};

// Paints `picture` into `target` on a transparent ground.
void paintPicture(QPainter& painter, const QRectF& target, Picture picture);

// An icon that paints `picture` at each size and device pixel ratio it is asked for.
QIcon pictureIcon(Picture picture);

// The program's icon for its windows: the title-bar and task-bar sizes only (16 and 32 pixels).
// A window paints and sends every size its icon offers as it is made; the desktop files carry the
// larger ones.
QIcon programWindowIcon();
