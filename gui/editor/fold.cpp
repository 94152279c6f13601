/*
 * Works out which line ranges of a document can fold and maps between lines and displayed rows
 * while some are collapsed. relex_document rebuilds the ranges after an edit, from the token
 * structure and from runs of comment lines. The user's choices are kept as a sorted list of first
 * lines in `collapsed`; rebuild_hidden_ranges turns that list into merged hidden ranges with
 * running totals, which the row functions read. So each change to the ranges or to `collapsed`
 * must be followed by a rebuild before a row is asked for.
 */
#include "gui/editor/fold.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "gui/editor/cursor.h"
#include "gui/unicode.h"
#include "vhdl-syntax/lexer.h"

namespace vexa::gui {

// Needs `ranges` sorted by first line and `collapsed` ascending. The first line of a fold stays
// visible; only the lines after it up to the range's last are hidden.
void rebuild_hidden_ranges(FoldModel& m) {
    m.hidden.clear();
    for (uint64_t d : m.collapsed) {
        auto it = std::lower_bound(m.ranges.begin(), m.ranges.end(), d,
                                   [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.first < v; });
        // A collapsed line where no range starts any more hides nothing.
        if (it == m.ranges.end() || it->first != d) continue;
        uint64_t e = it->second;
        // A fold that starts within the previous hidden range, or on its last line, is merged into
        // it, which keeps the ranges apart. Folds 2-10 and 5-8 together hide 3 to 10.
        if (!m.hidden.empty() && m.hidden.back().second >= d)
            m.hidden.back().second = std::max(m.hidden.back().second, e);
        else
            m.hidden.emplace_back(d + 1, e);
    }
    // Entry k is the number of lines hidden by the first k ranges, so there is one entry more than
    // ranges. Hidden 3-10 and 20-24 give 0, 8, 13.
    m.hidden_before.assign(1, 0);
    for (auto [a, b] : m.hidden) m.hidden_before.push_back(m.hidden_before.back() + (b - a + 1));
}

// The totals are empty until the first rebuild, which counts as nothing hidden.
uint64_t hidden_line_count(const FoldModel& m) { return m.hidden_before.empty() ? 0 : m.hidden_before.back(); }

uint64_t display_row_of_line(const FoldModel& m, uint64_t line) {
    uint64_t k = std::upper_bound(m.hidden.begin(), m.hidden.end(), line,
                                  [](uint64_t v, const std::pair<uint64_t, uint64_t>& r) { return v < r.first; }) -
                 m.hidden.begin();
    if (k > 0 && line <= m.hidden[k - 1].second) return m.hidden[k - 1].first - 1 - m.hidden_before[k - 1];
    return line - (m.hidden_before.empty() ? 0 : m.hidden_before[k]);
}

uint64_t line_at_display_row(const FoldModel& m, uint64_t row) {
    uint64_t lo = 0, hi = m.hidden.size();
    while (lo < hi) {
        uint64_t mid = (lo + hi) / 2;
        // The left side is the row taken by the first line after this hidden range.
        if (m.hidden[mid].first - m.hidden_before[mid] <= row)
            lo = mid + 1;
        else
            hi = mid;
    }
    return row + (m.hidden_before.empty() ? 0 : m.hidden_before[lo]);
}

// Opens each collapsed fold that hides the line, so with nested folds all the enclosing ones open
// at once. Other folds stay collapsed, and so does one that starts on the line itself.
void unfold_line(FoldModel& m, uint64_t line) {
    uint64_t k = std::upper_bound(m.hidden.begin(), m.hidden.end(), line,
                                  [](uint64_t v, const std::pair<uint64_t, uint64_t>& r) { return v < r.first; }) -
                 m.hidden.begin();
    if (k == 0 || line > m.hidden[k - 1].second) return;
    std::erase_if(m.collapsed, [&](uint64_t d) {
        auto it = std::lower_bound(m.ranges.begin(), m.ranges.end(), d,
                                   [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.first < v; });
        return it != m.ranges.end() && it->first == d && d < line && line <= it->second;
    });
    rebuild_hidden_ranges(m);
}

uint64_t display_row_count(const Document& d) {
    uint64_t n = d.lines.size();
    // The cap leaves at least one row for a document that has lines.
    return n - std::min<uint64_t>(n - 1, hidden_line_count(d.folds));
}

namespace {

using syntax::TokenKind;

struct SigToken {
    TokenKind kind;
    uint64_t line;
};

// True only if the comment is the first thing on the line; code followed by a comment does not
// count.
bool is_comment_line(std::string_view l) {
    size_t i = 0;
    while (i < l.size()) {
        size_t p = i;
        if (!is_white_space(decode_utf8(l, p))) break;
        i = p;
    }
    return l.substr(i).starts_with("--");
}

// Opens constructs at the words that start them and closes them at "end"; a range runs from a
// construct's line to the line before its "end".
class StructurePass {
public:
    // Appends to the caller's vector, which may already hold ranges and must outlive the pass.
    explicit StructurePass(std::vector<std::pair<uint64_t, uint64_t>>& out) : out_(out) {}

    // From a backquote on, the rest of its line is skipped, so words in a tool directive open
    // nothing. The neighbours passed to step come from the full list, skipped tokens included.
    void run(const std::vector<SigToken>& toks) {
        // A value no token's line has, so nothing is skipped before the first directive.
        uint64_t directive_line = UINT64_MAX;
        for (size_t i = 0; i < toks.size(); ++i) {
            const SigToken& t = toks[i];
            if (t.kind == TokenKind::Backquote) directive_line = t.line;
            if (t.line == directive_line) continue;
            TokenKind prev = i > 0 ? toks[i - 1].kind : TokenKind::Eof;
            TokenKind next = i + 1 < toks.size() ? toks[i + 1].kind : TokenKind::Eof;
            step(t, prev, next);
        }
    }

private:
    enum class Header : uint8_t { None, Unit, Config };
    struct Open {
        uint64_t line;
        // Marks a configuration or a "for" nested in one, the only places where a bare "for" opens
        // a range.
        bool config;
    };
    std::vector<std::pair<uint64_t, uint64_t>>& out_;
    std::vector<Open> stack_;
    // `count_` is the number of tokens so far in the current statement; 0 means the next one
    // starts it.
    uint64_t count_ = 0, stmt_line_ = 0;
    // The token that tells what kind of statement this is, with a label and its colon passed over.
    std::optional<TokenKind> leading_;
    // `opened_` says this statement has already opened a range; `seen_end_` holds from an "end" to
    // its semicolon.
    bool opened_ = false, seen_end_ = false;
    uint64_t depth_ = 0;
    // A unit or subprogram header that has been seen but opens only if its "is" follows.
    Header pending_ = Header::None;
    uint64_t pending_line_ = 0;

    // Leaves `seen_end_` and `pending_` alone, since both can last beyond one statement part.
    void end_statement() {
        count_ = 0;
        leading_.reset();
        opened_ = false;
    }
    void open(uint64_t line, bool config = false) { stack_.push_back({line, config}); }

    // `prev` and `next` are Eof before the first and after the last token.
    void step(const SigToken& t, TokenKind prev, TokenKind next) {
        TokenKind k = t.kind;
        if (count_ == 0) {
            leading_ = k;
            stmt_line_ = t.line;
        } else if (count_ == 2 && prev == TokenKind::Colon && leading_ == TokenKind::Identifier) {
            // In "gen : for i in ...", the "for" takes over as the leading word, while
            // `stmt_line_` stays on the label's line so the fold starts there.
            leading_ = k;
        }
        switch (k) {
        case TokenKind::LParen: ++depth_; ++count_; return;
        case TokenKind::RParen:
            if (depth_ > 0) --depth_;
            ++count_;
            return;
        case TokenKind::Semicolon:
            // Semicolons within parentheses only separate ports or parameters and do not end the
            // statement.
            if (depth_ > 0) {
                ++count_;
                return;
            }
            end_statement();
            seen_end_ = false;
            // A header that meets its semicolon before an "is" was a mere declaration, such as
            // "function f return integer;", and opens nothing.
            pending_ = Header::None;
            return;
        case TokenKind::Arrow:
            if (depth_ > 0) {
                ++count_;
                return;
            }
            // Outside parentheses the arrow ends a choice, as in "when idle =>", so the next word
            // starts a statement.
            end_statement();
            return;
        default: break;
        }
        // Keeps the words after "end" from opening anything: the "if" of "end if" is not a new
        // construct.
        if (seen_end_) {
            ++count_;
            return;
        }
        switch (k) {
        case TokenKind::KwArchitecture: case TokenKind::KwContext: case TokenKind::KwEntity: case TokenKind::KwPackage:
            // These words start a unit only as the first of a statement; after a label, "entity"
            // names what is instantiated.
            if (count_ == 0) {
                pending_ = Header::Unit;
                pending_line_ = t.line;
            }
            break;
        case TokenKind::KwConfiguration:
            if (count_ == 0) {
                pending_ = Header::Config;
                pending_line_ = t.line;
            }
            break;
        case TokenKind::KwFunction: case TokenKind::KwProcedure:
            // May follow "pure" or "impure", hence no test for the first word, and the fold starts
            // on the statement's line. After a colon the word is an entity class in an attribute
            // specification, not a header.
            if (depth_ == 0 && pending_ == Header::None && prev != TokenKind::Colon) {
                pending_ = Header::Unit;
                pending_line_ = stmt_line_;
            }
            break;
        case TokenKind::KwIs:
            if (depth_ > 0) break;
            end_statement();
            if (pending_ != Header::None) {
                // "is new" instantiates a generic and has no body or "end", so opening it would
                // leave an entry that a later "end" closes wrongly.
                if (next != TokenKind::KwNew) open(pending_line_, pending_ == Header::Config);
                pending_ = Header::None;
            }
            return;
        case TokenKind::KwBlock: case TokenKind::KwCase: case TokenKind::KwIf: case TokenKind::KwProcess:
            open(stmt_line_);
            // Tells a following "generate" that this statement already has its range.
            opened_ = true;
            break;
        case TokenKind::KwComponent:
            // After a colon the word belongs to an instantiation, which has no "end component".
            if (prev != TokenKind::Colon) open(stmt_line_);
            break;
        case TokenKind::KwFor:
            // Passes the mark on, so a "for" nested inside this one opens too. Elsewhere "for"
            // waits for its "loop" or "generate".
            if (count_ == 0 && !stack_.empty() && stack_.back().config) open(t.line, true);
            break;
        case TokenKind::KwGenerate:
            // "if" and "case" have opened already when their "generate" comes; only "for" still
            // needs its range.
            if (leading_ == TokenKind::KwFor && !opened_) open(stmt_line_);
            end_statement();
            return;
        case TokenKind::KwLoop: case TokenKind::KwProtected: case TokenKind::KwRecord: case TokenKind::KwUnits:
            open(stmt_line_);
            end_statement();
            return;
        // These divide a construct without closing it, so an "if" with its "else" folds as one
        // range.
        case TokenKind::KwBegin: case TokenKind::KwElse: case TokenKind::KwThen:
            end_statement();
            return;
        case TokenKind::KwEnd:
            seen_end_ = true;
            if (!stack_.empty()) {
                uint64_t from = stack_.back().line;
                stack_.pop_back();
                if (t.line >= from + 2) out_.emplace_back(from, t.line - 1);
            }
            break;
        default: break;
        }
        ++count_;
    }
};

}  // namespace

// Returns ranges sorted by first line with at most one for each, which the binary searches depend
// on.
std::vector<std::pair<uint64_t, uint64_t>> vhdl_fold_ranges(const std::vector<std::string>& lines) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    std::string text;
    size_t total = lines.size();
    for (const std::string& l : lines) total += l.size();
    text.reserve(total);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    // If lexing fails, the structure is left out but the runs of comment lines below are still
    // found.
    if (auto lexed = syntax::lex_source(text, syntax::VhdlVersion::Vhdl2008, false)) {
        std::vector<SigToken> sig;
        sig.reserve(lexed->tokens.size() / 2);
        uint64_t line = 0;
        for (syntax::Token t : lexed->tokens) {
            switch (t.kind) {
            case TokenKind::Newline: ++line; break;
            case TokenKind::BlockComment: {
                // Line breaks inside the comment come as no separate tokens, so they are counted
                // here to keep `line` right for what follows.
                uint64_t k = uint64_t(std::count(text.begin() + t.start, text.begin() + t.end, '\n'));
                if (k > 0) out.emplace_back(line, line + k);
                line += k;
                break;
            }
            case TokenKind::Whitespace: case TokenKind::Comment: case TokenKind::Eof: break;
            default: sig.push_back({t.kind, line}); break;
            }
        }
        StructurePass(out).run(sig);
    }
    for (uint64_t l = 0; l < lines.size();) {
        if (!is_comment_line(lines[l])) {
            ++l;
            continue;
        }
        uint64_t e = l;
        while (e + 1 < lines.size() && is_comment_line(lines[e + 1])) ++e;
        // A single comment line has nothing to hide; it takes at least two in a row.
        if (e > l) out.emplace_back(l, e);
        l = e + 1;
    }
    // The longer range comes first among those with the same start, and the removal below keeps
    // the first: of 4-9 and 4-6 only 4-9 remains.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
    return out;
}

namespace {

// Points into `ranges`, so the result holds only until they are rebuilt.
const std::pair<uint64_t, uint64_t>* range_at(const FoldModel& m, uint64_t line) {
    auto it = std::lower_bound(m.ranges.begin(), m.ranges.end(), line,
                               [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.first < v; });
    return it != m.ranges.end() && it->first == line ? &*it : nullptr;
}

}  // namespace

// Does nothing if the ranges already belong to the current revision, so repeated calls are cheap.
void relex_document(Document& d) {
    if (d.lexed_revision == d.revision) return;
    if (d.is_vhdl)
        d.folds.ranges = vhdl_fold_ranges(d.lines);
    else
        d.folds.ranges.clear();
    // A fold is known only by its first line's number: it stays collapsed if some range still
    // starts there and is forgotten otherwise.
    std::erase_if(d.folds.collapsed, [&](uint64_t s) { return !range_at(d.folds, s); });
    rebuild_hidden_ranges(d.folds);
    d.lexed_revision = d.revision;
}

// Uses the ranges as they are, without relexing. False if no range starts on the line, and then
// nothing changes.
bool toggle_fold(Document& d, uint64_t line) {
    FoldModel& m = d.folds;
    const auto* r = range_at(m, line);
    if (!r) return false;
    // Inserting at this position keeps `collapsed` sorted, as the rebuild requires.
    auto it = std::lower_bound(m.collapsed.begin(), m.collapsed.end(), line);
    bool collapse = it == m.collapsed.end() || *it != line;
    if (collapse)
        m.collapsed.insert(it, line);
    else
        m.collapsed.erase(it);
    rebuild_hidden_ranges(m);
    if (collapse) {
        CursorSet& cs = d.view.cursors;
        for (Cursor& k : cs.cursors)
            if (k.head.line > r->first && k.head.line <= r->second) k = Cursor::caret({r->first, d.lines[r->first].size()});
        // Several cursors may have moved to that same place.
        normalize_cursors(cs);
    }
    return true;
}

void fold_all(Document& d) {
    // Brings the ranges up to date first, so folds from before an edit are not collapsed.
    relex_document(d);
    FoldModel& m = d.folds;
    m.collapsed.clear();
    for (const auto& r : m.ranges) m.collapsed.push_back(r.first);
    rebuild_hidden_ranges(m);
    CursorSet& cs = d.view.cursors;
    uint64_t head = cs.cursors.empty() ? 0 : cs.main().head.line;
    // Going to the row and back turns a hidden line into the visible one that stands for it and
    // leaves a visible line as it is: with 3-10 hidden, 5 becomes 2.
    uint64_t line = line_at_display_row(m, display_row_of_line(m, head));
    // All cursors give way to one caret at the line's start, even if none of them was hidden.
    cs.cursors.assign(1, Cursor::caret({line, 0}));
    cs.primary = 0;
    d.view.focus_request = true;
}

// Keeps the ranges, so the folds can be collapsed again without lexing. Cursors stay where they
// are, since no line becomes hidden.
void unfold_all(Document& d) {
    d.folds.collapsed.clear();
    rebuild_hidden_ranges(d.folds);
    d.view.focus_request = true;
}

}  // namespace vexa::gui
