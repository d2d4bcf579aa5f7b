// Forwarding header: the object root lives with the object-graph notation.
#pragma once

#include "legacy/infrastructure/notation/QLObject.hpp"
