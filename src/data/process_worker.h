#pragma once
// The one instance a process has of a background worker (the auto refresher, the client
// exchange): made and started when its setting is on, steered by the GUI thread, and stopped by
// the quit routine, which ends the process at once and so must find the worker's thread over.

#include <functional>
#include <memory>

namespace vt {

template <class Worker>
class ProcessWorker {
 public:
  Worker* get() const { return worker_.get(); }

  // Makes the worker with `make` unless there is one or it is not `wanted`, starts it and hands
  // the quit routine `stop` through `quitHook`. Returns the process's worker (none when unwanted).
  template <class Make>
  Worker* create(bool wanted, Make make, std::function<void()>& quitHook, void (*stop)()) {
    if (worker_ || !wanted) return worker_.get();
    worker_ = make();
    worker_->start();
    quitHook = stop;
    return worker_.get();
  }

  // Ends the worker (its destructor stops the thread and waits for it).
  void destroy() { worker_.reset(); }

 private:
  std::unique_ptr<Worker> worker_;
};

}  // namespace vt
