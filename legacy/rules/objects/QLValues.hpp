// Forwarding header: the value classes live with the object-graph notation.
#pragma once

#include "legacy/infrastructure/notation/QLValues.hpp"
