// The face of src/platform/render for the game: the render service and every render component.
#pragma once

#include "platform/render/Camera.h"
#include "platform/render/CharacterRenderer.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Highlight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
