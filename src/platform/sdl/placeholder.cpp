// The SDL2 platform layer lives in this folder.
