// The identifiers in force.
#include "app/identifiers.h"

namespace {
AppIdentifiers& current() {
  static AppIdentifiers ids;
  return ids;
}
}  // namespace

const AppIdentifiers& app_identifiers() { return current(); }
void set_app_identifiers(const AppIdentifiers& ids) { current() = ids; }
