// QLRemovableIteration: walks a list from its last element to its first, letting a test remove
// the element it is given or end the walk; removing never shifts an element still to be visited.
//
//   QLRemovableIteration(actions, [](const QLObjectPtr& a, bool& stop, bool& remove) {
//     remove = !isUsable(a);
//   });
#pragma once

#include <cstddef>
#include <vector>

namespace zanthe {

// `test(element, stop, remove)`: remove starts false for every element; stop starts false once.
template <class T, class Test>
void QLRemovableIteration(std::vector<T>& array, Test&& test) {
  bool stop = false;
  for (std::size_t i = array.size(); i-- > 0;) {
    bool remove = false;
    test(array[i], stop, remove);
    if (remove) array.erase(array.begin() + static_cast<std::ptrdiff_t>(i));
    if (stop) return;
  }
}

}  // namespace zanthe
