// The target that compiles the screen tests' precompiled header; it has no code
// of its own.
