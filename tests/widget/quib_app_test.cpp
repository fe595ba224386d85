#include <gtest/gtest.h>

#include <QPointer>

#include "app/main/quib_app.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/services/sqlite_data_service/settings_store.h"
#include "tests/support/fake_app_services.h"
#include "zembrix/message_bus.h"
#include "zembrix/navigator.h"
#include "zembrix/screen.h"

namespace quib {
namespace {

// A store that notes, when it goes, whether the screen it watches is still there.
class WatchingStore final : public SettingsStore {
public:
    explicit WatchingStore(bool& screenLeftAtRelease) : m_screenLeftAtRelease(screenLeftAtRelease) {}
    ~WatchingStore() override { m_screenLeftAtRelease = !screen.isNull(); }

    void getSettings(const QString&, SettingType, QObject*, std::function<void(SettingRead)>) override {}
    void setSettings(const QString&, const SettingValue&, QObject*,
                     std::function<void(std::optional<QString>)>) override {}

    QPointer<QWidget> screen;

private:
    bool& m_screenLeftAtRelease;
};

// The screens use the services to the end, so the root widget lets the services it owns
// go only after its screens.
TEST(QuibAppTest, ReleasesTheServicesItOwnsAfterItsScreens) {
    testing::FakeAppServices fakes;
    zembrix::MessageBus bus;
    bool screenLeftAtRelease = true;
    bool rawMouseGone = false;

    OwnedAppServices owned;
    owned.settings = std::make_unique<WatchingStore>(screenLeftAtRelease);
    owned.rawMouse = std::make_unique<RawMouseService>(bus.appSide(), fakes.clock);
    QObject::connect(owned.rawMouse.get(), &QObject::destroyed, [&] { rawMouseGone = true; });
    auto* store = static_cast<WatchingStore*>(owned.settings.get());
    AppServices services = fakes.appServices();
    services.settings = owned.settings.get();
    services.rawMouse = owned.rawMouse.get();

    auto app = std::make_unique<QuibApp>(std::move(services), std::move(owned));
    store->screen = app->navigator().top();
    ASSERT_FALSE(store->screen.isNull());
    EXPECT_FALSE(rawMouseGone);

    app.reset();
    EXPECT_FALSE(screenLeftAtRelease);
    EXPECT_TRUE(rawMouseGone);
}

}  // namespace
}  // namespace quib
