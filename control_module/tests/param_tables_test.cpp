// The control and the simulated compass each keep the 81-row parameter table
// (the simulator is an independent peer, so it does not borrow ours). A typo
// in either would make one of them address the wrong memory: compare them
// row by row.

#include <gtest/gtest.h>

#include <string_view>

#include "tarsel/kvx_ids.h"
#include "tarsel_sim/parameters.h"

TEST(ParamTables, ControlAndSimulatorAgreeRowByRow)
{
    const auto simRows = tarsel_sim::paramRows();
    ASSERT_EQ(simRows.size(), tarsel::kKvxIds.size());
    for (std::size_t i = 0; i < simRows.size(); ++i) {
        const tarsel::KvxIdInfo& ours = tarsel::kKvxIds[i];
        const tarsel_sim::ParamRow& peer = simRows[i];
        SCOPED_TRACE(ours.name);
        EXPECT_EQ(ours.id, static_cast<int>(i));
        EXPECT_EQ(peer.id, static_cast<int>(i));
        EXPECT_EQ(std::string_view(ours.name), peer.name);
        EXPECT_EQ(ours.type, peer.type);
        EXPECT_EQ(static_cast<int>(ours.address), peer.address);
    }
}
