/*
 * Component removal from the engine, and the name-to-factory map behind the registry.
 */
#include "platform/Component.h"

#include <map>

#include "platform/Engine.h"

namespace tr {

Component::Component() = default;

Component::~Component() {
  // With no current engine there is no list to leave.
  if (auto* e = Engine::TryCurrent()) e->UntrackComponent(this);
}

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
  // Built on first use, so it exists whenever Register is called.
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
  return f;
}
}  // namespace

// A repeated name replaces the factory in place, so pointers from Find stay valid.
void ComponentRegistry::Register(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second();
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : &it->second;
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().count(name) != 0; }

}  // namespace tr
