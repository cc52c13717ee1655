// Loading the X locale's compose table ahead of the first key.

#pragma once

// Has Qt's compose input context (the one that turns dead keys and compose sequences into
// characters on X11) load the X locale's compose table now. It loads the table at the first key
// press otherwise, on the program's own thread: half a megabyte of Compose file read and an 8 MB
// table made while the first letter waits to be drawn. Does nothing where another input context
// (an input method, a Wayland compositor's) handles the keys. Returns false when it cannot yet:
// the context loads its table only for a text box that has the keyboard focus, and none has.
bool loadComposeTable();
