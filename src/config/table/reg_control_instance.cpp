// RegControl: the process-wide table.
#include <memory>

#include "config/table/reg_control.h"
#include "foundation/resources/queued_lock.h"

namespace kov::pat {
namespace {

// Guards the pointer below, not the table behind it.
constinit QueuedLock instanceLock;
constinit std::unique_ptr<RegControl> processInstance;

}  // namespace

// The table is built while the lock is held, so callers that arrive together get one table, and
// the later ones wait for it.
void RegControl::Instance(bool acceptUndeclaredKeys) {
  const QueuedLock::Guard guard(instanceLock);
  if (!processInstance) processInstance = std::make_unique<RegControl>(acceptUndeclaredKeys);
}

RegControl* RegControl::ProcessInstance() {
  const QueuedLock::Guard guard(instanceLock);
  return processInstance.get();
}

RegControl* RegControl::CreateInstanceFromBlob(ConfigBlob blob, bool acceptUndeclaredKeys, bool registryEnabled) {
  const QueuedLock::Guard guard(instanceLock);
  // The new table is complete before the assignment destroys the old one, whose pointers then
  // dangle.
  processInstance = std::make_unique<RegControl>(blob, acceptUndeclaredKeys, registryEnabled);
  return processInstance.get();
}

void RegControl::FreeInstance() {
  const QueuedLock::Guard guard(instanceLock);
  processInstance.reset();
}

}  // namespace kov::pat
