#pragma once
// The text nodes: LabelBMFont draws with an AngelCode bitmap font, LabelTTF renders a TrueType font.
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Utf8.h"
