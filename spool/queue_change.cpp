// The print queue of one device: select a job, then requeue, dequeue, switch or test print it.
#include <cstdio>

#include "console/keys.h"
#include "spool/help.h"
#include "spool/list_fetch.h"
#include "spool/messages.h"
#include "spool/queue_line.h"
#include "spool/list_paging.h"
#include "spool/screen.h"
#include "spool/spool_request.h"

namespace spool {

namespace {

constexpr int page_size = 12;
constexpr int first_row = 8;
constexpr int header_row = 6;
constexpr int rule_row = 7;
constexpr int device_keys_col = 56;

namespace job_op {
// The first byte of the text that job_text builds; the two codes below start the three bytes
// appended for a switch or a test print.
constexpr std::uint8_t change = 3;
constexpr std::uint8_t switch_lpt = 1;
constexpr std::uint8_t test_print = 2;
}  // namespace job_op

// top and sel are indexes into jobs, from 0, while the positions shown and sent count from 1. Both
// mean nothing while jobs is empty, so job_key tests for that first.
struct queue_screen : list_cursor {
    int device = 1;
    bool full_view = true;
    std::vector<queue_entry> jobs;

    int count() const { return static_cast<int>(jobs.size()); }
    int lpt(const vnspool& s) const {
        return s.devices.available[static_cast<std::size_t>(device - 1)];
    }
};

// Expects a format with one string mark; a result past 99 characters is cut.
std::string formatted(std::string_view format, const std::string& value) {
    char buf[100];
    std::snprintf(buf, sizeof buf, std::string(format).c_str(), value.c_str());
    return buf;
}

void draw_page(vnspool& s, const queue_screen& q) {
    auto& con = *s.con;
    con.clear_rect({0, header_row, 79, 19});
    // The short view leaves out header columns 13 to 39, so the text column's heading moves from
    // 40 to 13, where the rows then put their text.
    std::string_view header = texts[item::full_header].text;
    if (q.full_view)
        draw(s, item::full_header);
    else
        draw_as(s, item::full_header,
                std::string(header.substr(0, 13)) + std::string(header.substr(40)));
    if (q.full_view) {
        // The pairs are first and last columns, both included: 13 to 19 draws a rule of 7.
        for (auto [from, to] : {std::pair{0, 11}, {13, 19}, {21, 26}, {28, 29}, {31, 38}, {40, 79}})
            draw_rule(s, rule_row, from, to - from + 1);
    } else {
        for (auto [from, to] : {std::pair{0, 11}, {13, 79}})
            draw_rule(s, rule_row, from, to - from + 1);
    }
    for (int i = q.top; i < q.count() && i < q.top + page_size; ++i) {
        queue_line line =
            format_queue_line(q.jobs[static_cast<std::size_t>(i)], i + 1, q.full_view);
        int row = first_row + i - q.top;
        // The selection shows as the brighter attribute on the file column alone; the rest of the
        // row looks the same either way.
        con.put_text(row, 0, i == q.sel ? console::attr_title : console::attr_text, line.file);
        con.put_text(row, 13, console::attr_text, line.rest);
        if (line.more) con.put_text(row, 79, console::attr_notice, "+");
    }
    if (q.top > 0)
        draw(s, item::pgup_mark);
    else
        draw_rule(s, 20, 70, 4);
    // With 13 jobs and top 0, 12 < 13 shows the mark; with 12 jobs the rule is drawn over the
    // place where an earlier mark may stand.
    if (q.top + page_size < q.count())
        draw(s, item::pgdn_mark);
    else
        draw_rule(s, 20, 75, 4);
}

// Fetches the queue anew as well as drawing it, so the selection goes back to the first job and
// references into q.jobs from before the call are dead.
void full_redraw(vnspool& s, queue_screen& q, bool clear_first) {
    auto& con = *s.con;
    if (clear_first) clear_work_area(s);
    draw_centred(s, item::queue_title);
    draw_centred(s, item::select_file);
    draw(s, item::queue_keys);
    device_keys_line(s, device_keys_col);
    const printer_device& d = s.devices.by_lpt[static_cast<std::size_t>(q.lpt(s))];
    draw_centred_as(s, item::files_at_node,
                    formatted(texts[item::files_at_node].text, d.node_name));
    char lpt[8];
    std::snprintf(lpt, sizeof lpt, std::string(texts[item::lpt_mark].text).c_str(), '0' + q.lpt(s));
    draw_as(s, item::lpt_mark, lpt);
    q.top = q.sel = 0;
    if (int e = fetch_queue_list(s, q.lpt(s), q.jobs); e != 0) {
        // After a failed fetch the page is still drawn, with no jobs, so the previous device's
        // rows do not stay on the screen.
        q.jobs.clear();
        msg_error(s, e);
    }
    draw_page(s, q);
    con.goto_rc(4, 0);
}

// The prompt on row 23 with the job's name, then the number after it. False after F5 or F4.
bool ask_number(vnspool& s, std::size_t prompt, const std::string& name, int width,
                std::string& digits) {
    std::string text = formatted(texts[prompt].text, name);
    draw_as(s, prompt, text);
    // The digits start right behind the prompt, at the column its length gives, so a longer name
    // moves the field.
    std::uint16_t key = number_prompt(s, message_row, static_cast<int>(text.size()), width, digits);
    if (s.ended()) return false;
    clear_row(s, message_row);
    return key == console::key::enter;
}

// Takes digits only. An empty entry gives 0, which is how the requeue and switch prompts come to
// refuse it; the prompts allow 5 digits at most, so v cannot overflow.
long value_of(const std::string& digits) {
    long v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// One Q request about the selected job; true when VELNA did it.
bool change_job(vnspool& s, queue_screen& q, std::uint8_t notice,
                std::vector<std::uint8_t> job_text) {
    // notice holds a queue position: the new one for a requeue, 0 for a removal, and the job's
    // present one for a switch or test print.
    const queue_entry& e = q.jobs[static_cast<std::size_t>(q.sel)];
    std::string name = job_request_name(e);
    spool_args a;
    a.letter = 'Q';
    a.lpt = q.lpt(s);
    a.name = name;
    a.notice = notice;
    a.text = job_text;
    a.text_length = job_text.size();
    return screen_request(s, a);
}

// The job ID goes low byte first: 1234h gives 3, 34h, 12h.
std::vector<std::uint8_t> job_text(const queue_entry& e) {
    return {job_op::change, static_cast<std::uint8_t>(e.job_id & 0xFF),
            static_cast<std::uint8_t>(e.job_id >> 8)};
}

// Puts in the message's second text; job_key has already set the first to the job's name. The job
// list is read again because the change has altered the queue.
void done(vnspool& s, queue_screen& q, int message, std::string text_2) {
    s.substitution[1] = std::move(text_2);
    msg_info(s, message);
    full_redraw(s, q, false);
}

// F1, F2, F6 and F7 on the selected job; false when the key does not apply.
bool job_key(vnspool& s, queue_screen& q, std::uint16_t key) {
    namespace k = console::key;
    // True means the key was dealt with, even when the prompt was left or VELNA refused; false
    // lets the caller try the list keys.
    if (q.jobs.empty()) return false;
    // e points into q.jobs, which done() refills, so it must not be used after that call.
    const queue_entry& e = q.jobs[static_cast<std::size_t>(q.sel)];
    s.substitution[0] = job_display_name(e);
    // Fits a byte: the fetch keeps at most 26502 bytes, which is 254 entries of 104.
    auto position = static_cast<std::uint8_t>(q.sel + 1);
    std::string digits;
    if (key == k::f1) {
        if (!ask_number(s, item::requeue_prompt, s.substitution[0], 3, digits)) return true;
        long value = value_of(digits);
        // The position travels in one byte, and 0 there would mean removal, as F2 sends it.
        if (value == 0 || value > 255) {
            msg_error(s, msg::bad_queue_location);
            return true;
        }
        if (change_job(s, q, static_cast<std::uint8_t>(value), job_text(e)))
            done(s, q, msg::queued_at, std::to_string(value));
    } else if (key == k::f2) {
        if (change_job(s, q, 0, job_text(e))) done(s, q, msg::removed, "");
    } else if (key == k::f6) {
        if (!ask_number(s, item::switch_prompt, s.substitution[0], 1, digits)) return true;
        long value = value_of(digits);
        if (digits.empty() || value < 1 || value > 3) {
            msg_error(s, msg::bad_lpt);
            return true;
        }
        auto t = job_text(e);
        // Switching to LPT2 appends 1, 2, 0 to the job text.
        t.insert(t.end(), {job_op::switch_lpt, static_cast<std::uint8_t>(value), 0});
        if (change_job(s, q, position, t)) done(s, q, msg::switched, digits);
    } else if (key == k::f7) {
        // Test prints are for spooled jobs; the key is then refused with the beep of any other
        // wrong key.
        if (e.non_spooled) return false;
        if (!ask_number(s, item::test_prompt, s.substitution[0], 5, digits)) return true;
        // Five digits can pass 16 bits; what is sent is what the message reports.
        auto count = static_cast<std::uint16_t>(value_of(digits));
        auto t = job_text(e);
        // An entry of 70000 wraps to 4464, or 1170h, and goes out as 70h, 11h.
        t.insert(t.end(), {job_op::test_print, static_cast<std::uint8_t>(count & 0xFF),
                           static_cast<std::uint8_t>(count >> 8)});
        if (change_job(s, q, position, t)) done(s, q, msg::test_queued, std::to_string(count));
    } else {
        return false;
    }
    return true;
}

// Paging, selection and the two views; false when the key does not apply.
bool list_key(vnspool& s, queue_screen& q, std::uint16_t key) {
    namespace k = console::key;
    int n = q.count();
    // Paging gets the key first; Right and Left switch the view, and are refused when that view is
    // already showing or the queue is empty.
    if (!page_key(q, n, page_size, key)) {
        if (key == k::right && n > 0 && q.full_view)
            q.full_view = false;
        else if (key == k::left && n > 0 && !q.full_view)
            q.full_view = true;
        else
            return false;
    }
    // Draws from the jobs already fetched, without asking VELNA again.
    draw_page(s, q);
    return true;
}

}  // namespace

void queue_change(vnspool& s) {
    namespace k = console::key;
    if (!devices_for_screen(s)) return;
    s.redraw = true;
    queue_screen q;
    full_redraw(s, q, true);
    // The condition catches F4 pressed inside a number prompt, which ends the run without this
    // loop seeing the key.
    while (!s.ended()) {
        std::uint16_t key = read_key(s, false);
        if (key == k::f3) {
            help_show(s, help_topic::queue_change);
            if (s.ended()) return;
            full_redraw(s, q, true);
        } else if (key == k::f4) {
            return quit_program(s, 1);
        } else if (key == k::f5) {
            return;
        } else if (int d = device_of_key(s, key)) {
            // The view chosen with Right or Left carries over to the new device; top and selection
            // do not.
            q.device = d;
            full_redraw(s, q, false);
        } else if (!job_key(s, q, key) && !list_key(s, q, key)) {
            refuse_key(s);
        }
    }
}

}  // namespace spool
