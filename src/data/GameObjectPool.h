// Named pools of nodes made from object templates, so that frequently made nodes are reused.
//
// The singleton is created on first access and puts a node "PoolParent" under the engine's
// persistent node; each pool gets a child of it named after the pool, where its idle nodes are
// parked, inactive. The engine has no loose (parentless) nodes, so a pool's factory instantiates
// its template directly under the pool's node and deactivates it; Get hands it out from there.
// Should one of these nodes be destroyed (or the engine replaced, in tests), it is made again
// when next needed.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/NodePool.h"
#include "platform/NodeRef.h"
#include "platform/Resources.h"

namespace tr {

class GameObjectPool {
 public:
  struct PoolData {
    std::unique_ptr<NodePool> Pool;
    NodeRef PoolParentGo;  // node named after the pool, child of "PoolParent"
  };

  static GameObjectPool& Instance();
  // Drops the singleton with its pools (pointers from GetPool/CreatePool die with it) and destroys
  // "PoolParent" with every parked node. The next Instance() starts afresh.
  static void Dispose();

  // The pool named poolName; made with CreatePool(..., 5) on first request. Later requests get
  // the same pool whatever asset names they pass.
  NodePool* GetPool(const std::string& poolName, const std::string& assetName,
                    const std::optional<std::string>& assetBundleName = std::nullopt);
  // A new pool of the template assetName, or of "assetBundleName/assetName" (a folder of
  // assets/layouts) when a bundle is given. A name already in use is an error: it is logged and
  // the existing pool is returned unchanged.
  NodePool* CreatePool(const std::string& poolName, const std::string& assetName,
                       const std::optional<std::string>& assetBundleName, int initCount);

  // "PoolParent" (made again if it was destroyed).
  Node* PoolParent();
  // The parking node of a registered pool (made again if it was destroyed); null for an unknown name.
  Node* PoolNode(const std::string& poolName);
  const std::map<std::string, PoolData>& pools() const { return poolsDict; }

 private:
  GameObjectPool();

  std::map<std::string, PoolData> poolsDict;
  ResLoader loader_;
  NodeRef poolParentGo;

  static std::unique_ptr<GameObjectPool> instance_;
};

}  // namespace tr
