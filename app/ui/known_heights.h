#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>

namespace quib::ui {

// The last few heights a widget worked out for a width. Layouts ask a widget with
// wrapped text for its height at the same few widths again and again, and laying the
// text out is the costly part of each answer. The owner forgets them when what it
// shows or how it is drawn changes.
class KnownHeights {
public:
    // The height known for width, or the one `measure` works out, kept from then on.
    int heightFor(int width, const std::function<int(int)>& measure) {
        for (const Entry& entry : m_entries) {
            if (entry.width == width) return entry.height;
        }
        const int height = measure(width);
        m_entries[m_next] = {width, height};
        m_next = (m_next + 1) % m_entries.size();
        return height;
    }

    void forget() {
        m_entries.fill({});
        m_next = 0;
    }

private:
    struct Entry {
        int width = -1;
        int height = 0;
    };

    std::array<Entry, 4> m_entries{};
    std::size_t m_next = 0;
};

// The heights of a widget's text, forgotten as soon as the text is another than the one
// they were measured for (QLabel::setText tells a subclass nothing).
class KnownTextHeights {
public:
    int heightFor(const QString& text, int width, const std::function<int(int)>& measure) {
        if (text != m_text) {
            m_text = text;
            m_heights.forget();
        }
        return m_heights.heightFor(width, measure);
    }

    void forget() { m_heights.forget(); }

private:
    QString m_text;
    KnownHeights m_heights;
};

}  // namespace quib::ui
