#pragma once

namespace zembrix {

// Gives every scroll area that Qt has no more specific interface for (QScrollArea,
// QAbstractScrollArea and subclasses of theirs) an accessible interface that checks
// the child index it is asked for.
//
// Such an interface lists the viewport, then the container of each scroll bar that is
// shown, then a shown corner widget, so its child count drops when a scroll bar hides:
// when the view around it is hidden (the end of a cross-fade, a screen leaving the
// stack) or when the window grows. An assistive technology client that counted the
// children before that and then asks for the last one by index gets no child from this
// interface; Qt 6.4's own one reads past the end of its list and crashes the process.
//
// Call it once the application object exists, before the first scroll area is queried
// (interfaces already made stay as they are); calling it again changes nothing.
void installScrollAreaAccessibility();

}  // namespace zembrix
