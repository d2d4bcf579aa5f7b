// Forwarding header: the managed-object base lives with the object-graph notation.
#pragma once

#include "legacy/infrastructure/notation/QLManagedObject.hpp"
