#include "platform/Error.hpp"

namespace zanthe {

Error Error::from(const std::exception_ptr& error) {
  if (!error) return Error{"Error", 0, "Unknown error"};
  try {
    std::rethrow_exception(error);
  } catch (const ErrorException& e) {
    return e.error();
  } catch (const Error& e) {
    return e;
  } catch (const std::exception& e) {
    return Error{"std::exception", 0, e.what()};
  } catch (...) {
    return Error{"Error", 0, "Unknown error"};
  }
}

}  // namespace zanthe
