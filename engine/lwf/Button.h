#pragma once
#include <string>

namespace engine {
namespace lwf {

// A clickable part of a movie. Our movies have none, so handlers always get nullptr.
struct Button {
    std::string name;
};

}  // namespace lwf
}  // namespace engine
