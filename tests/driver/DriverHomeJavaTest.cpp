// The home scene's calls into the desktop Java side: the banner, the store page and the
// share text.
#include <gtest/gtest.h>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;

TEST(DriverHomeJava, BannerAtLaunchThenRateAndShare) {
    DriverProcess d({"--urandom", "1,2"});
    Json s = d.send("state");
    ASSERT_TRUE(s.has("java")) << "the desktop Java side started";
    const std::vector<std::string> launch = s["java"].asStrings();
    EXPECT_NE(std::find(launch.begin(), launch.end(), "bannerLoad"), launch.end());

    d.send("press rate");
    EXPECT_EQ(d.send("state")["java"].asStrings(), std::vector<std::string>{"skipMarket"});
    d.send("press share");
    EXPECT_EQ(d.send("state")["java"].asStrings(),
              std::vector<std::string>{"appShare I'm hooked on Vexel, a relaxing hex puzzle where numbers merge. "
                                       "Come and play: https://vexelgames.com/vexel"});
    EXPECT_EQ(d.send("state")["scene"].str, "MenuScene");
}
