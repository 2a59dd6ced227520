// The face of src/platform/physics for the game: the service, the body, the colliders, the rope and
// the queries.
#pragma once

#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsRope.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/SphereCollider.h"
