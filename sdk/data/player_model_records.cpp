/*
 * Keeps one process-wide reader behind a file-local holder, whose factory makes a
 * NoPlayerModelRecords for when no other reader is installed.
 */
#include "sdk/data/player_model_records.h"

#include "engine/process_instance.h"

namespace plix::data {
namespace {

using Reader =
    engine::StaticInstance<IPlayerModelRecords, &engine::MakeShared<IPlayerModelRecords, NoPlayerModelRecords>>;

}  // namespace

std::shared_ptr<IPlayerModelRecords> PlayerModelRecords::Get() { return Reader::Get(); }

void PlayerModelRecords::Set(std::shared_ptr<IPlayerModelRecords> records) { Reader::Set(std::move(records)); }

}  // namespace plix::data
