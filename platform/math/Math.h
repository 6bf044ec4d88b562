// The whole math library in one include.
#pragma once

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"
