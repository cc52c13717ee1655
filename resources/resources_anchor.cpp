// The resource sets of this folder hang on a static library, which needs one source of its own;
// the sets themselves are compiled by Qt's resource compiler.
