// ZIMaster: the run-time class record that tells masters apart.
#include "framework/forms/ZIMaster.h"

IMPLEMENT_DYNAMIC(ZIMaster, ZAutomaton)
