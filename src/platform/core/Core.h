// The face of src/platform/core: the one header game code includes for the engine core: scene
// objects, components, the registry, clocks, local time, routines, random numbers, maths, data nodes
// and the log.
#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Refs.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
