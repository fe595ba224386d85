#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

class QApplication;

// Every colour, text style and style sheet of the app, by name. Screens take
// their looks from here and the kit's widgets (app/ui) turn them into widgets.
namespace quib::theme {

// Colours are ARGB, as the screens name them.
inline const QColor kSeed = QColor::fromRgba(0xFF6C63FF);  // the app's accent
inline const QColor kBackground = QColor::fromRgba(0xFF0D0D1A);
inline const QColor kSurface = QColor::fromRgba(0xFF161628);
inline const QColor kSurfaceHigh = QColor::fromRgba(0xFF1F1F36);
inline const QColor kSurfaceHover = QColor::fromRgba(0xFF25254A);
inline const QColor kOutline = QColor::fromRgba(0x3DFFFFFF);
inline const QColor kPrimaryLight = QColor::fromRgba(0xFFC6C2FF);
inline const QColor kAccentPink = QColor::fromRgba(0xFFE040FB);
inline const QColor kSuccess = QColor::fromRgba(0xFF00E676);
inline const QColor kSuccessLight = QColor::fromRgba(0xFF69F0AE);
inline const QColor kError = QColor::fromRgba(0xFFFF5252);
inline const QColor kWarning = QColor::fromRgba(0xFFFFA726);
inline const QColor kAmber = QColor::fromRgba(0xFFFFB300);
inline const QColor kDarkText = QColor::fromRgba(0xFF0D0D1A);

// The latency screen's stimulus panel.
inline const QColor kPanelNeutral = QColor::fromRgba(0xFF1A1A2E);
inline const QColor kPanelFalseStart = QColor::fromRgba(0xFFD32F2F);
inline const QColor kPanelRecorded = QColor::fromRgba(0xFF1B5E20);

// The polling screen's accent.
inline const QColor kPollingAccent = QColor::fromRgba(0xFF00E5FF);

// The precision screen: targets, hits and its controls in green, misses in red.
inline const QColor kPrecisionAccent = kSuccess;
inline const QColor kMiss = QColor::fromRgba(0xFFD32F2F);

// The memory screen: the difficulties, the grid's cells by what they show, and the
// stage badge (watch, wait, click, check).
inline const QColor kMemoryEasy = kSuccess;
inline const QColor kMemoryMedium = kAmber;
inline const QColor kMemoryHard = kMiss;
inline const QColor kMemoryCellResting = QColor::fromRgba(0x10FFFFFF);  // white at alpha 16
inline const QColor kMemoryCellLit = kPollingAccent;
inline const QColor kMemoryCellWaitHighlight = QColor::fromRgba(0xFF90CAF9);
inline const QColor kMemoryCellCorrect = kSuccess;
inline const QColor kMemoryCellWrong = kMiss;
inline const QColor kMemoryStageWatch = kPollingAccent;
inline const QColor kMemoryStageWait = kAmber;
inline const QColor kMemoryStageClick = kSuccess;
inline const QColor kMemoryStageCheck = QColor::fromRgba(0xB3FFFFFF);  // white at 70 %

inline constexpr const char* kFontFamily = "Roboto";
inline constexpr const char* kMonoFontFamily = "DejaVu Sans Mono";

// White with the given alpha (0..255).
inline QColor white(int alpha) { return QColor(255, 255, 255, alpha); }
// The colour with another alpha (0..255).
inline QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}
// "rgba(r, g, b, a)" for style sheets.
QString css(const QColor& color);

// A font of the app's family at a pixel size.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, double letterSpacing = 0.0);
QFont monoFont(int pixelSize);

// ---- Text -------------------------------------------------------------------

// What a piece of text is on its screen. Metric values (figures that are the point
// of the view, or that change in place) always get tabular figures.
enum class TextRole { title, heading, body, caption, metric };

struct TextStyle {
    TextRole role = TextRole::body;
    int pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    QColor color = Qt::white;
    double letterSpacing = 0.0;
    // Figures of one width, for numbers that stand in columns or change in place.
    bool tabular = false;
};

// The font of a text style.
QFont font(const TextStyle& style);

namespace text {
// Titles: the name of a screen or a view.
inline const TextStyle kScreenTitle{TextRole::title, 32, QFont::Bold, Qt::white, 0.5};
inline const TextStyle kBrandTitle{TextRole::title, 72, QFont::Black, Qt::white, 8.0};
inline const TextStyle kResultsTitle{TextRole::title, 40, QFont::Black, Qt::white, 4.0};
inline const TextStyle kVariantTitle{TextRole::title, 36, QFont::Black, Qt::white, 0.5};
inline const TextStyle kPollingTitle{TextRole::title, 44, QFont::Black, Qt::white, 6.0};
inline const TextStyle kPrecisionTitle = kPollingTitle;
inline const TextStyle kPollingResultsTitle{TextRole::title, 20, QFont::Black, white(200), 6.0};
inline const TextStyle kNotEnoughData{TextRole::title, 32, QFont::Bold, Qt::white};
inline const TextStyle kPlaceholderTitle{TextRole::title, 32, QFont::Bold, Qt::white, 1.0};
inline const TextStyle kGameCardTitle{TextRole::title, 24, QFont::Black, Qt::white, 1.5};

// Headings: a section or a card.
inline const TextStyle kOverline{TextRole::heading, 16, QFont::Bold, white(120), 4.0};
inline const TextStyle kSectionLabel{TextRole::heading, 13, QFont::Bold, white(150), 3.0};
inline const TextStyle kChipGroupLabel{TextRole::heading, 12, QFont::Bold, white(130), 2.5};
inline const TextStyle kCardTitle{TextRole::heading, 16, QFont::DemiBold, Qt::white};
inline const TextStyle kCardHeading{TextRole::heading, 20, QFont::DemiBold, Qt::white};
inline const TextStyle kTopBar{TextRole::heading, 20, QFont::Medium, Qt::white};
inline const TextStyle kFieldLabel{TextRole::heading, 13, QFont::Medium, white(190), 0.3};

// Body text.
inline const TextStyle kSubtitle{TextRole::body, 20, QFont::Normal, white(150), 2.0};
inline const TextStyle kLead{TextRole::body, 18, QFont::Normal, white(220)};
inline const TextStyle kBody{TextRole::body, 14, QFont::Normal, white(150)};
inline const TextStyle kBodyBright{TextRole::body, 14, QFont::Normal, white(160)};
inline const TextStyle kHintLarge{TextRole::body, 16, QFont::Normal, white(140)};
inline const TextStyle kDescription{TextRole::body, 16, QFont::Normal, white(150)};
inline const TextStyle kRowText{TextRole::body, 15};
inline const TextStyle kPill{TextRole::body, 14, QFont::DemiBold, Qt::white, 0.5};
inline const TextStyle kBadge{TextRole::body, 15, QFont::Bold, kPollingAccent};
inline const TextStyle kPrompt{TextRole::heading, 18, QFont::Bold, kPollingAccent, 5.0};
inline const TextStyle kWarningLine{TextRole::body, 14, QFont::Medium, kWarning};
inline const TextStyle kStatusText{TextRole::body, 14, QFont::Medium};
inline const TextStyle kTwoToneLine{TextRole::body, 16, QFont::Medium, Qt::white, 0.0, true};

// The about screen: the status line of the update check (white, or the red accent for an
// error) and the versions of its history.
inline const TextStyle kStatusLine{TextRole::body, 13, QFont::Normal, white(180)};
inline const TextStyle kStatusLineError{TextRole::body, 13, QFont::Normal, withAlpha(kError, 230)};
inline const TextStyle kVersionLabel{TextRole::heading, 13, QFont::Bold, Qt::white, 0.3};

// Captions: small, dimmed notes.
inline const TextStyle kCaption{TextRole::caption, 14, QFont::Normal, white(120)};
inline const TextStyle kHint{TextRole::caption, 14, QFont::Normal, white(140)};
inline const TextStyle kNote{TextRole::caption, 13, QFont::Normal, white(120)};
inline const TextStyle kSmallNote{TextRole::caption, 13, QFont::Normal, white(95)};
inline const TextStyle kDetail{TextRole::caption, 12, QFont::Normal, white(110)};
inline const TextStyle kStatCaption{TextRole::caption, 13, QFont::Normal, white(130)};
inline const TextStyle kMetricCaption{TextRole::caption, 15, QFont::Normal, white(140), 1.0};
inline const TextStyle kFigureLine{TextRole::caption, 12, QFont::Normal, white(100), 0.0, true};
inline const TextStyle kFigureNote{TextRole::caption, 12, QFont::Normal, white(90), 0.0, true};
inline const TextStyle kFigureList{TextRole::caption, 14, QFont::Normal, white(160), 0.0, true};
inline const TextStyle kCounter{TextRole::caption, 15, QFont::Medium, white(170), 0.0, true};
inline const TextStyle kSampleCount{TextRole::caption, 16, QFont::Normal, white(140), 0.0, true};

// Metric values: the figures a view exists to show.
inline const TextStyle kStatValue{TextRole::metric, 20, QFont::Bold, Qt::white};
inline const TextStyle kStatValueGood{TextRole::metric, 20, QFont::Bold, kPrecisionAccent};
inline const TextStyle kStatValueBad{TextRole::metric, 20, QFont::Bold, kMiss};
inline const TextStyle kStatValueDim{TextRole::metric, 20, QFont::Bold, white(153)};  // white at 60 %
inline const TextStyle kHeroMetric{TextRole::metric, 88, QFont::Black, kPollingAccent};
inline const TextStyle kLiveMetric{TextRole::metric, 52, QFont::Bold, kPollingAccent};
inline const TextStyle kCountdown{TextRole::metric, 96, QFont::Black, Qt::white};
inline const TextStyle kStimulusWord{TextRole::metric, 64, QFont::Black, Qt::white};
}  // namespace text

// Two colours of a gradient title, left to right.
struct Gradient {
    QColor from;
    QColor to;
};
inline const Gradient kBrandGradient{kSeed, kAccentPink};
inline const Gradient kVariantGradient{kSeed, kSuccess};
inline const Gradient kResultsGradient{kSuccess, kSeed};

// ---- Buttons, chips and check rows ------------------------------------------

struct FilledButtonStyle {
    QColor background;
    QColor text;
    int fontPixelSize = 14;
    int iconSize = 20;
    int paddingV = 10;
    int paddingLeft = 20;
    int paddingRight = 20;
    int radius = 20;
    int minHeight = 0;
    int minWidth = 0;
};
// The large call to action of the latency and polling screens.
inline const FilledButtonStyle kAccentButton{kSeed, Qt::white, 14, 22, 12, 24, 32, 24, 48, 180};
inline const FilledButtonStyle kPollingButton{kPollingAccent, Qt::black, 15, 20, 12, 32, 32, 24, 48, 0};
// The action of a card (the about screen's update check).
inline const FilledButtonStyle kCardActionButton{kSeed, Qt::white, 14, 18, 10, 22, 22, 20, 40, 190};
inline const FilledButtonStyle kPrecisionButton{kPrecisionAccent, Qt::black, 15, 20, 12, 32, 32, 24, 48, 0};
// The button that goes ahead with something that cannot be undone (a deletion).
inline const FilledButtonStyle kDangerButton{kError, Qt::white, 14, 18, 8, 22, 22, 18, 36, 96};
// A filled button on a card in the card's own colour.
inline FilledButtonStyle cardButton(const QColor& color) { return {color, Qt::black}; }
// The large call to action in a colour of the screen's choosing, with dark text.
inline FilledButtonStyle ctaButton(const QColor& color) {
    FilledButtonStyle style = kPollingButton;
    style.background = color;
    return style;
}

// How a kit button draws itself in each of its states. Fills and borders that are fully
// transparent are not drawn; a border, when there is one, is 1 px wide inside the button.
struct ButtonLook {
    QColor fill = Qt::transparent;
    QColor hoverFill = Qt::transparent;
    QColor pressedFill = Qt::transparent;
    QColor disabledFill = Qt::transparent;
    QColor text;
    QColor pressedText;   // invalid: the plain text colour
    QColor disabledText;  // invalid: the plain text colour
    QColor border = Qt::transparent;
    QColor focusBorder = Qt::transparent;  // transparent: the plain border
    int radius = 0;                        // at most half the button's height
    QMargins padding;                      // around the icon and the text
    int fontPixelSize = 14;
    QFont::Weight weight = QFont::Medium;
    double letterSpacing = 0.0;
    int minContentHeight = 0;
    bool underlineOnHoverOrFocus = false;
    bool alignLeft = false;
};
ButtonLook filledButtonLook(const FilledButtonStyle& style);
// A filled button that is disabled only while it is busy: it keeps a faint fill of its colour.
ButtonLook busyButtonLook(const FilledButtonStyle& style);
// Transparent with a thin outline that turns light accent with the keyboard focus.
ButtonLook outlinedButtonLook();
// Borderless, in the light accent.
ButtonLook textButtonLook();
// An address inside running text: light accent, underlined while hovered or focused.
ButtonLook linkButtonLook();

// A choice chip: selected in the accent with the selected text colour, otherwise
// white on a faint background.
struct ChipStyle {
    QColor accent;
    QColor selectedText;
};
inline const ChipStyle kPollingChip{kPollingAccent, Qt::black};
inline const ChipStyle kPrecisionChip{kPrecisionAccent, Qt::black};
inline const ChipStyle kAccentChip{kSeed, Qt::white};

// A check row: its box is filled with the accent when ticked.
struct CheckRowStyle {
    QColor accent = kSeed;
    TextStyle text = text::kRowText;
    int height = 52;
    int iconSize = 22;
};
inline const CheckRowStyle kCheckRow{};

// ---- Cards, badges and boxes ------------------------------------------------

struct CardStyle {
    QColor background = kSurface;
    QColor border = white(22);
    int radius = 18;
};
inline const CardStyle kBoxCard{kSurface, white(20), 18};
inline const CardStyle kResultCard{kSurface, white(22), 18};
inline const CardStyle kStatCard{kSurface, white(22), 14};
inline const CardStyle kSettingsCard{kSurface, white(22), 16};
inline const CardStyle kGameCard{kSurface, white(20), 20};
// A question asked over a screen.
inline const CardStyle kDialogCard{kSurfaceHigh, white(34), 18};
// One entry of a list (a result of the history).
inline const CardStyle kListRow{kSurface, white(18), 12};

// A rounded label with a tinted fill and border.
struct BadgeStyle {
    QColor text;
    QColor fill;
    QColor border;
    int radius = 16;
    int paddingV = 7;
    int paddingH = 18;
};
inline const BadgeStyle kVariantPill{Qt::white, withAlpha(kSeed, 46), withAlpha(kSeed, 150), 15, 5, 16};
inline const BadgeStyle kPollingBadge{
    kPollingAccent, withAlpha(kPollingAccent, 30), withAlpha(kPollingAccent, 120), 16, 7, 18};
inline const BadgeStyle kWarningBanner{kWarning, withAlpha(kWarning, 28), withAlpha(kWarning, 110), 12, 10, 20};
// The status box of an outcome: fill at alpha 25, border at 80, text at 230 of its colour.
BadgeStyle statusBox(const QColor& outcome);
// A pill: a rounded outline in the given colour around "Label: value" on a faint fill.
BadgeStyle outlinePill(const QColor& outline = white(40));
// A label tinted by its colour: fill at alpha 35, border at 140, text in the colour itself.
BadgeStyle tintedBadge(const QColor& color);

// ---- Style sheets -------------------------------------------------------------

QString chipSheet(const ChipStyle& style);
// The look of a CardStyle for a widget with the given object name alone (not its children).
QString cardSheet(const QString& objectName, const CardStyle& style);
QString badgeSheet(const BadgeStyle& style);
// The looks of a long list's rows, set once on the list: a row is a QFrame named "listRow"
// in the kListRow card look, its texts are QLabels named "listRowTitle" (white),
// "listRowText" (dimmed), "listRowValues" (bright) and "listRowProblem" (the error
// colour), its buttons QPushButtons named "listRowButton" in the text-button look. One
// sheet for every row keeps a page of rows quick to build.
QString listSheet();
QString dropDownSheet();
// Tool tips of a widget with this sheet (set on the widget the tip belongs to).
QString toolTipSheet();

// Palette and default font. Style sheets go on the widgets that need them, never on the
// application: an application-wide sheet makes every widget of the program restyle
// itself whenever a part of the window is moved under another parent.
void apply(QApplication& application);

}  // namespace quib::theme
