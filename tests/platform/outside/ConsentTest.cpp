// The consent manager: stored choices read as true only for 1, and handed to the mediation on dismiss.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/outside/Consent.h"

namespace shackle {
namespace {

// Checks ConsentManager against an int map standing in for the store and a real PelioVorla with a
// headless presenter. Choices are written into the map, read back through the getters, and reach
// the mediation when Dismiss runs. Members are declared in dependency order: the mediation is
// built from the two objects above it, and the manager from the mediation.
class ConsentTest : public ::testing::Test {
 protected:
  std::map<std::string, int, std::less<>> saved;
  AdReadiness readiness;
  HeadlessAdPresenter presenter;
  PelioVorla mediation{readiness, presenter};
  ConsentManager consent{[this](std::string_view key) {
                           auto it = saved.find(key);
                           return it == saved.end() ? 0 : it->second;
                         },
                         mediation};
};

TEST_F(ConsentTest, AChoiceCountsOnlyWhenItsKeyHoldsOne) {
  struct Case {
    std::optional<int> stored;
    bool granted;
  };
  // The nullopt case leaves the keys out of the map, so the reader answers 0 for them. 2 and -1
  // show that being nonzero is not enough.
  const Case cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    // -99 marks the absent case in a failure message, as no case stores that number.
    SCOPED_TRACE(c.stored.value_or(-99));
    saved.clear();
    if (c.stored) {
      for (auto key : {kConsentAgeKey, kConsentTermsKey, kConsentAnalyticsKey, kConsentTailoredAdsKey}) {
        saved[std::string(key)] = *c.stored;
      }
    }
    EXPECT_EQ(consent.IsAboveRequiredAge(), c.granted);
    EXPECT_EQ(consent.IsTermsAndConditionsAccepted(), c.granted);
    EXPECT_EQ(consent.IsAnalyticsGranted(), c.granted);
    EXPECT_EQ(consent.IsTailoredAdsGranted(), c.granted);
  }
}

TEST_F(ConsentTest, ShowOpensOneDialogAndDismissHandsTheFourValuesOver) {
  int created = 0;
  int removed = 0;
  consent.SetShowDialog([&] { ++created; });
  consent.SetHideDialog([&] { ++removed; });
  consent.Show();
  // A second Show while the dialog is open must not create another, so created stays at 1.
  consent.Show();
  EXPECT_TRUE(consent.IsShowing());
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(mediation.HasConsent());

  // The dialog stores its choices, then dismisses; each value goes to its own field.
  saved[std::string(kConsentAgeKey)] = 1;
  saved[std::string(kConsentTermsKey)] = 1;
  saved[std::string(kConsentAnalyticsKey)] = 0;
  saved[std::string(kConsentTailoredAdsKey)] = 1;
  consent.Dismiss();
  EXPECT_FALSE(consent.IsShowing());
  EXPECT_EQ(removed, 1);
  ASSERT_TRUE(mediation.HasConsent());
  EXPECT_EQ(mediation.Consent(), (ConsentValues{true, true, false, true}));

  // Swapping analytics and tailored ads between rounds would expose the two fields being crossed
  // or a value kept from the first dismissal.
  saved[std::string(kConsentAnalyticsKey)] = 1;
  saved[std::string(kConsentTailoredAdsKey)] = 0;
  consent.Show();
  consent.Dismiss();
  EXPECT_EQ(created, 2);
  EXPECT_EQ(mediation.Consent(), (ConsentValues{true, true, true, false}));
}

}  // namespace
}  // namespace shackle
