#pragma once

#include "app/services/app_services.h"
#include "app/ui/shortcut_hint.h"
#include "zembrix/screen.h"

namespace quib {

// Stands in for a screen that is not built yet: its title, the standard frame and footer.
class InterimPage final : public zembrix::Screen {
    Q_OBJECT

public:
    InterimPage(zembrix::Navigator& navigator, const AppServices& services, const QString& title,
                ShortcutList shortcuts, QWidget* parent = nullptr);
};

}  // namespace quib
