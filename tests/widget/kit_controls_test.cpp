/*
 * Renders buttons, cards, a scroll bar and a confirmation overlay in real windows, then checks
 * colours, geometry and reactions to input. Most tests hand a new widget to a Stage, put it in a
 * state, grab it to an image and compare pixels with theme colours. Translucent colours are first
 * blended with the backdrop by over(), and expectNear() absorbs rounding. The scroll bar tests
 * share a fixture that finds the handle by its brightness, so they judge what is drawn and not
 * what the style reports.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/confirm_overlay.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib {
namespace {

// The kit's buttons, cards and scroll bar draw themselves: what they show in each state.

const QColor kBackdrop(0x10, 0x20, 0x30);

// Blends top onto an opaque bottom, channel by channel; adding 0.5 before the cast rounds to
// nearest. A channel of 255 at alpha 0.2 over 16 gives 51 + 12.8 + 0.5 = 64.3, so 64.
QColor over(const QColor& top, const QColor& bottom) {
    const double alpha = top.alphaF();
    auto mix = [alpha](int a, int b) { return int(a * alpha + b * (1.0 - alpha) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Allows a difference of one per channel, as the painter may round a blend differently from
// over(). Alpha is not compared. A mismatch does not stop the calling test.
void expectNear(const QColor& actual, const QColor& expected) {
    EXPECT_LE(std::abs(actual.red() - expected.red()), 1)
        << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(actual.green() - expected.green()), 1);
    EXPECT_LE(std::abs(actual.blue() - expected.blue()), 1);
}

// A window in a known colour holding one widget.
class Stage {
public:
    // The layout reparents the widget to m_window, so the stage deletes it: callers pass a heap
    // widget and must not use it once the stage is gone. Events are processed at the end so that
    // layout, showing and activation have taken effect before a test reads sizes, focus or pixels.
    explicit Stage(QWidget* widget) {
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, kBackdrop);
        m_window.setPalette(palette);
        m_window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(widget);
        m_window.show();
        m_window.activateWindow();
        QApplication::processEvents();
    }
    QWidget& window() { return m_window; }

private:
    QWidget m_window;
};

QImage picture(QWidget* widget) { return widget->grab().toImage(); }

// Sets the attribute that underMouse() reads and also sends the event, so a widget relying on
// either one sees the change. The real pointer plays no part.
void setHovered(QWidget* widget, bool hovered) {
    widget->setAttribute(Qt::WA_UnderMouse, hovered);
    QEvent event(hovered ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

enum class State { normal, hovered, pressed, disabled };

struct FillCase {
    const char* name;
    State state;
    QColor expected;
};

TEST(KitControlsTest, FilledButtonFillFollowsItsState) {
    const theme::FilledButtonStyle style = theme::kAccentButton;
    const std::vector<FillCase> cases = {
        {"normal", State::normal, style.background},
        {"hovered", State::hovered, style.background.lighter(112)},
        {"pressed", State::pressed, style.background.darker(115)},
        {"disabled", State::disabled, over(theme::white(30), kBackdrop)},
    };
    // Each case needs a new button, because the stage deletes the old one at the end of the
    // iteration.
    for (const FillCase& fillCase : cases) {
        SCOPED_TRACE(fillCase.name);
        ui::Button* button = ui::makeFilledButton(QStringLiteral("START"), QStringLiteral("play_arrow"), style);
        Stage stage(button);
        // The three setters run for each case, so a button differs from normal in one respect at
        // most.
        setHovered(button, fillCase.state == State::hovered);
        button->setDown(fillCase.state == State::pressed);
        button->setEnabled(fillCase.state != State::disabled);
        const QImage image = picture(button);
        // Inside the rounded end, away from the label.
        expectNear(image.pixelColor(button->height() / 2, 4), fillCase.expected);
    }
}

TEST(KitControlsTest, OutlinedButtonShowsTheKeyboardFocusInItsOutline) {
    ui::Button* before = ui::makeOutlinedButton(QStringLiteral("Before"));
    ui::Button* outlined = ui::makeOutlinedButton(QStringLiteral("History"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(before);
    layout->addWidget(outlined);
    Stage stage(column);
    // Focus starts on the other button, so the outlined one is first pictured without it and a
    // single Tab can bring it there.
    before->setFocus(Qt::TabFocusReason);
    const QPoint topMiddle(outlined->width() / 2, 0);
    expectNear(picture(outlined).pixelColor(topMiddle), over(theme::kOutline, kBackdrop));

    QTest::keyClick(&stage.window(), Qt::Key_Tab);
    ASSERT_TRUE(outlined->hasFocus());
    expectNear(picture(outlined).pixelColor(topMiddle), theme::kPrimaryLight);
    // Space presses the focused button, as a click does.
    int clicks = 0;
    // The key click below is a press and a release; the count proves that the pair makes one
    // click, not two.
    QObject::connect(outlined, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClick(outlined, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
}

TEST(KitControlsTest, LinkIsUnderlinedWhileHoveredOrFocused) {
    ui::Button* link = ui::makeLinkButton(QStringLiteral("support@example.org"));
    Stage stage(link);
    link->clearFocus();  // the window gave its only button the focus when it was shown
    const QImage plain = picture(link);
    setHovered(link, true);
    const QImage hovered = picture(link);
    // Hover is taken away before focus is given, so the third picture shows the effect of focus
    // alone.
    setHovered(link, false);
    link->setFocus(Qt::TabFocusReason);
    const QImage focused = picture(link);

    EXPECT_NE(hovered, plain);
    EXPECT_EQ(focused, hovered);
    // The underline is what changed: the rows above the text's baseline are as before.
    const int baseline = link->contentsRect().top() + (link->height() + link->fontMetrics().ascent()) / 2 - 2;
    EXPECT_EQ(hovered.copy(0, 0, hovered.width(), baseline), plain.copy(0, 0, plain.width(), baseline));
}

// Sized to its hint, a button's label sits inside its padding: the hint measures the text in
// the button's own font, letter spacing included.
TEST(KitControlsTest, LabelFillsTheHintUpToThePadding) {
    const theme::FilledButtonStyle style{theme::kSeed, Qt::white, 14, 20, 10, 20, 20, 20, 0, 0};
    for (const QString& label : {QStringLiteral("OPEN"), QStringLiteral("CHECK FOR UPDATES")}) {
        SCOPED_TRACE(label.toStdString());
        ui::Button* button = ui::makeFilledButton(label, QString(), style);
        // Without the fixed policy the layout could stretch the button past its hint, and the
        // measured gaps would no longer be the padding.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Stage stage(button);
        ASSERT_EQ(button->size(), button->sizeHint());
        const QImage image = picture(button);
        // An empty span to begin with: if no label pixel turns up, right stays -1 and the
        // assertion after the loops stops the test.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Skips half the height at both ends, where the round corners let the backdrop through
            // and would pass for label. A button 120 wide and 40 high is scanned from column 20 to
            // 99.
            for (int x = button->height() / 2; x < image.width() - button->height() / 2; ++x) {
                if (image.pixelColor(x, y) == style.background) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_GE(right, 0) << "no label drawn";
        // Two pixels of slack cover the blank space a font may leave beside its glyphs. On the
        // right, a width of 120 with the last label column at 99 leaves 120 - 1 - 99 = 20.
        EXPECT_NEAR(left, style.paddingLeft, 2);
        EXPECT_NEAR(image.width() - 1 - right, style.paddingRight, 2);
    }
}

TEST(KitControlsTest, CardDrawsItsSurfaceAndBorderWithRoundCorners) {
    const theme::CardStyle style{theme::kSurface, theme::white(60), 16};
    auto* card = new ui::Card(style);
    card->setFixedSize(200, 120);
    Stage stage(card);
    // Grabs the window and cuts the card out of it, so the corner pixels show the backdrop that
    // really lies behind them. The card's geometry is in window coordinates, as the window is its
    // parent.
    const QImage image = picture(&stage.window()).copy(card->geometry());
    expectNear(image.pixelColor(100, 60), style.background);
    const QColor edge = image.pixelColor(100, 0);
    EXPECT_GT(edge.lightness(), style.background.lightness()) << "no border";
    expectNear(image.pixelColor(0, 0), kBackdrop);
    expectNear(image.pixelColor(199, 119), kBackdrop);
    EXPECT_EQ(card->contentsRect(), QRect(1, 1, 198, 118)) << "children are laid out inside the border";
}

// Puts content at least 2000 high into an area 400 high, so that there is something to scroll. The
// stage owns the scroll area and, through it, the bar; both raw pointers end with m_stage.
class ScrollBarTest : public testing::Test {
protected:
    void SetUp() override {
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        m_scroll = makeVerticalScrollArea(content);
        m_scroll->setFixedSize(300, 400);
        m_stage = std::make_unique<Stage>(m_scroll);
        m_bar = m_scroll->verticalScrollBar();
        ASSERT_TRUE(m_bar->isVisible());
    }

    // Where the bar's pixels show its handle (the only thing it draws).
    QRect drawnHandle() const {
        // The backdrop's lightness is (48 + 16) / 2 = 32, so pixels above 52 count as handle.
        // Their bounding rectangle is returned, or an invalid one if there are none.
        const QImage image = m_bar->grab().toImage();
        QRect handle;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).lightness() > QColor(kBackdrop).lightness() + 20) {
                    handle |= QRect(x, y, 1, 1);
                }
            }
        }
        return handle;
    }

    QColor handleCentre() const {
        const QRect handle = drawnHandle();
        return m_bar->grab().toImage().pixelColor(handle.center());
    }

    QScrollArea* m_scroll = nullptr;
    QScrollBar* m_bar = nullptr;
    std::unique_ptr<Stage> m_stage;
};

TEST_F(ScrollBarTest, IsThinWithAHandleAndNoArrows) {
    EXPECT_EQ(m_bar->width(), 10);
    const QRect handle = drawnHandle();
    ASSERT_TRUE(handle.isValid()) << "no handle drawn";
    EXPECT_EQ(handle.top(), 2) << "the handle starts at the top: no arrow button above it";
    EXPECT_EQ(handle.left(), 2);
    EXPECT_EQ(handle.width(), 6);
    expectNear(handleCentre(), over(theme::white(40), kBackdrop));

    m_bar->setValue(m_bar->maximum());
    // QRect::bottom() is the last row inside: in a bar 400 high the handle ends at row 397,
    // leaving the same two rows free as at the top.
    EXPECT_EQ(drawnHandle().bottom(), m_bar->height() - 3) << "no arrow button below it";
}

TEST_F(ScrollBarTest, TheDrawnHandleIsWhatTheMouseDrags) {
    const QRect handle = drawnHandle();
    ASSERT_TRUE(handle.isValid());
    QTest::mousePress(m_bar, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(m_bar, handle.center() + QPoint(0, 100));
    QTest::mouseRelease(m_bar, Qt::LeftButton, {}, handle.center() + QPoint(0, 100));
    EXPECT_GT(m_bar->value(), 0);
    // A value above 0 could also come from a press that pages the view. Moving exactly as far as
    // the mouse shows that the handle itself was held.
    EXPECT_EQ(drawnHandle().top(), handle.top() + 100);
}

TEST_F(ScrollBarTest, HandleBrightensUnderTheMouse) {
    const QPoint centre = drawnHandle().center();
    m_bar->setAttribute(Qt::WA_UnderMouse, true);
    // The hover carries the handle's centre, measured beforehand, since being over the bar need
    // not mean being over its handle.
    QHoverEvent hover(QEvent::HoverMove, centre, m_bar->mapToGlobal(centre), QPointF(-1, -1));
    QApplication::sendEvent(m_bar, &hover);
    expectNear(handleCentre(), over(theme::white(80), kBackdrop));
}

// The question's card is as wide as it may be and tall enough for the question at that width,
// also when a longer question follows a short one.
TEST(KitControlsTest, ConfirmationCardFitsAQuestionThatWraps) {
    // The two hosts fall on either side of the width limit: min(420, 1248) is 420, and min(420,
    // 288) is 288.
    for (const int hostWidth : {1280, 320}) {
        SCOPED_TRACE(hostWidth);
        QWidget host;
        host.resize(hostWidth, 600);
        auto* overlay = new ui::ConfirmOverlay(&host, nullptr);
        host.show();
        overlay->ask(
            {QStringLiteral("Delete this result?"), QStringLiteral("Delete")}, [] {}, [] {});
        QApplication::processEvents();
        // The short question has been laid out by now, so a card that kept its height would cut
        // the longer one that follows.
        overlay->dismiss();
        const QString longQuestion =
            QStringLiteral("Delete all 60 results of the Latency test and every note on them?");
        overlay->ask(
            {longQuestion, QStringLiteral("Delete")}, [] {}, [] {});
        QApplication::processEvents();

        QWidget* card = overlay->question()->parentWidget();
        EXPECT_EQ(card->width(), std::min(420, hostWidth - 32));
        EXPECT_GE(card->height(), card->heightForWidth(card->width()));
        EXPECT_GE(overlay->question()->height(), overlay->question()->heightForWidth(overlay->question()->width()))
            << "the question is cut";
        // The button must not give up height to make room for the wrapped question.
        EXPECT_EQ(overlay->cancelButton()->height(), overlay->cancelButton()->sizeHint().height());
        EXPECT_TRUE(overlay->rect().contains(card->geometry()));
    }
}

}  // namespace
}  // namespace quib
