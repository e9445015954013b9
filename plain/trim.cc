#include "plain/trim.h"

namespace kv::plain {

void run_trim_pass(Console&, const std::string&, const std::string&) {}

}  // namespace kv::plain
