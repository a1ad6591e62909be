#pragma once
#include <string>

namespace engine {
namespace lwf {

// What an event handler sees of the movie instance that raised the event.
// The LWF owns it; it lives as long as the LWF.
struct Movie {
    std::string name;          // instance name
    std::string currentLabel;  // label played last ("" while the instance runs its own timeline)
};

}  // namespace lwf
}  // namespace engine
