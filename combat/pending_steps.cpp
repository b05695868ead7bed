// Frame steps whose bodies are still to come: the frame calls them in their
// places already.
#include "combat.h"

namespace vx {

void Combat::update_wingmen() {}
void Combat::update_enemies() {}
void Combat::draw_gun_sight() {}
void Combat::fire_guns() {}
void Combat::move_player_shots() {}
void Combat::damage_enemy() {}
void Combat::damage_wingman() {}
void Combat::add_sparks(float, float, float) {}
void Combat::move_sparks() {}
void Combat::start_explosion() {}
void Combat::advance_explosion() {}
void Combat::enemy_fire() {}
void Combat::move_enemy_shots() {}
void Combat::hit_from_behind() {}
bool Combat::damage_player() { return false; }
void Combat::fade_hit_flash() {}

}  // namespace vx
