#pragma once
// What the duel's contact handlers read of a contact: the other side's object (the one that
// carries its rigid body, else the touched collider's own object) and the touched collider's tag.
#include <string>

namespace rf {

class Collision;
class Object;

namespace duel {

// The object that carries the other side's rigid body, or the other collider's own object.
Object& OtherObject(const Collision& collision);
// The tag of the object of the other collider.
const std::string& OtherColliderTag(const Collision& collision);

}  // namespace duel
}  // namespace rf
