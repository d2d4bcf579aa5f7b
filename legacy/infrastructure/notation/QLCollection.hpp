// The collections of an object graph (QLArray, QLDictionary, QLSet, QLOrderedSet) are value
// classes like the others; this header is kept for the adapters that include it.
#pragma once

#include "legacy/infrastructure/notation/QLValues.hpp"
