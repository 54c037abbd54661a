#pragma once

// Every module interface, for code that reaches several modules.
#include "sdk/core/i_ab_testing_manager.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_analytics_manager.h"
#include "sdk/core/i_consent_manager.h"
#include "sdk/core/i_data_manager.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_game_state_manager.h"
#include "sdk/core/i_machine_learning_manager.h"
#include "sdk/core/i_module.h"
#include "sdk/core/i_ui_manager.h"
