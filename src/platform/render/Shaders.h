// The 3D scene's GLSL sources (Shaders.cpp), for the GL half of the server; the billboard and overlay
// shaders stay beside their draws in GlRenderer.cpp. Internal to this folder.
#pragma once

namespace shackle {

extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kDepthFragment;
extern const char* const kMaskFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;

}  // namespace shackle
