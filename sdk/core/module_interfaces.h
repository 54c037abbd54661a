#pragma once

// Every module interface, for code that reaches several modules.
#include "sdk/core/ab_testing_manager.h"
#include "sdk/core/ad_manager.h"
#include "sdk/core/analytics_manager.h"
#include "sdk/core/consent_manager.h"
#include "sdk/core/data_manager.h"
#include "sdk/core/game_economics_manager.h"
#include "sdk/core/game_event_manager.h"
#include "sdk/core/game_mod_manager.h"
#include "sdk/core/game_state_manager.h"
#include "sdk/core/machine_learning_manager.h"
#include "sdk/core/module.h"
#include "sdk/core/ui_manager.h"
