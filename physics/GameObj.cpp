#include "physics/GameObj.h"

// Out of line so that the class's virtual table has one home.
GameObj::~GameObj() = default;
