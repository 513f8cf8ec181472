/*
 * Keeps a registry of named node pools and gives each one a factory and a reset operation that
 * remember the pool's name, not its node. Both look the parking node up again on every call, so
 * one that was destroyed in between is replaced before use. That lookup knows only registered
 * names, so a pool's map entry has to exist before its NodePool is built.
 */
#include "data/GameObjectPool.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tr {

std::unique_ptr<GameObjectPool> GameObjectPool::instance_;

namespace {
constexpr int kDefaultInitCount = 5;
}

// Makes the root node at once, so the engine must already have its persistent node when Instance()
// is first called.
GameObjectPool::GameObjectPool() { PoolParent(); }

GameObjectPool& GameObjectPool::Instance() {
  if (!instance_) instance_.reset(new GameObjectPool());
  return *instance_;
}

void GameObjectPool::Dispose() {
  if (!instance_) return;
  // The root goes first, because the handle to it is lost with the instance.
  if (Node* n = instance_->poolParentGo.get()) n->Destroy();
  instance_.reset();
}

Node* GameObjectPool::PoolParent() {
  if (Node* n = poolParentGo.get()) return n;
  Node* n = Engine::Current().persistent()->CreateChild("PoolParent");
  poolParentGo = n;
  return n;
}

Node* GameObjectPool::PoolNode(const std::string& poolName) {
  auto it = poolsDict.find(poolName);
  if (it == poolsDict.end()) return nullptr;
  if (Node* n = it->second.PoolParentGo.get()) return n;
  Node* n = PoolParent()->CreateChild(poolName);
  it->second.PoolParentGo = n;
  return n;
}

NodePool* GameObjectPool::GetPool(const std::string& poolName, const std::string& assetName,
                                  const std::optional<std::string>& assetBundleName) {
  auto it = poolsDict.find(poolName);
  if (it != poolsDict.end()) return it->second.Pool.get();
  return CreatePool(poolName, assetName, assetBundleName, kDefaultInitCount);
}

NodePool* GameObjectPool::CreatePool(const std::string& poolName, const std::string& assetName,
                                     const std::optional<std::string>& assetBundleName, int initCount) {
  if (auto it = poolsDict.find(poolName); it != poolsDict.end()) {
    Log::Error("GameObjectPool: a pool named \"" + poolName + "\" already exists; CreatePool returns it unchanged");
    return it->second.Pool.get();
  }
  // The parking node comes first: the initial nodes are made straight into it.
  PoolData& data = poolsDict[poolName];
  data.PoolParentGo = PoolParent()->CreateChild(poolName);

  const std::string templateName = assetBundleName ? *assetBundleName + "/" + assetName : assetName;
  // Holds a bare this pointer, which stays valid because the NodePool storing it is owned by
  // poolsDict.
  auto factory = [this, poolName, templateName]() -> Node* {
    Node* n = loader_.Instantiate(templateName, PoolNode(poolName));
    if (n) n->SetActive(false);
    return n;
  };
  auto reset = [this, poolName](Node* n) {
    if (Node* home = PoolNode(poolName)) n->SetParent(home, false);
    n->SetActive(false);
  };
  data.Pool = std::make_unique<NodePool>(factory, reset, initCount);
  return data.Pool.get();
}

}  // namespace tr
