// The connection object handed to Init. The component keeps it and must never call it:
// every slot of its table reports the call and aborts the run.
#pragma once

namespace orvane::host {

class FailingConnection {
 public:
  FailingConnection();
  // The pointer to hand to Init.
  void* Interface() { return &table_; }

 private:
  const void* table_;
};

}  // namespace orvane::host
