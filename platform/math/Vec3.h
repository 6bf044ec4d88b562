// Vec3 lives with the other vectors in Vec.h; this header is here so either name works.
#pragma once
#include "platform/math/Vec.h"
