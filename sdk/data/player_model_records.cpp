#include "sdk/data/player_model_records.h"

#include "platform/stand_in.h"

namespace plix::data {
namespace {

using Reader = standin::Facade<IPlayerModelRecords, NoPlayerModelRecords>;

}  // namespace

std::shared_ptr<IPlayerModelRecords> PlayerModelRecords::Get() { return Reader::Get(); }

void PlayerModelRecords::Set(std::shared_ptr<IPlayerModelRecords> records) { Reader::Set(std::move(records)); }

}  // namespace plix::data
