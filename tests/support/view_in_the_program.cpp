#include "view_in_the_program.h"

#include <utility>

#include "core/date.h"
#include "run_command.h"

namespace vt::test {

ViewChoice weekView(const std::string& title) { return {"Down Down Return", "week view", title}; }

ViewChoice groupView(const std::string& title) { return {"Down Down Down Return", "group view", title}; }

ViewInTheProgram::ViewInTheProgram(std::string program)
    : InTheProgram(std::move(program), ProgramOnDisplay::WindowManager::Openbox) {}

std::string ViewInTheProgram::openView(pid_t pid, const ViewChoice& view) const {
  const std::string main = screen.mainWindow(pid);
  if (main.empty()) return "";
  screen.openMenu(pid, main, 20, 8, 1, view.keys);
  if (!waitUntil([&] { return screen.event(view.event); }, 60)) return "";
  return screen.window(pid, view.title);
}

std::string ViewInTheProgram::storedDays(const std::string& shown, Date day, const std::string& person) const {
  screen.data().write("stored_days.py",
                      "import dbf,sys\n"
                      "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
                      "lines=[]\n"
                      "for r in t:\n"
                      " if r.apptdate!=sys.argv[2] or (sys.argv[3] and r.acctid.strip()!=sys.argv[3]): continue\n"
                      " e=[x.split('\\u2502') for x in (r.schedule or '').split('\\u00ab') if '\\u2502' in x]\n"
                      " lines.append(" + shown + ")\n"
                      "print('\\n'.join(sorted(lines)))\n");
  std::string out = runCommand("/usr/bin/python3 '" + screen.data().file("stored_days.py").string() + "' '" +
                               screen.data().file("VTLData.DBF").string() + "' " + DTOS(day) + " '" + person + "'");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace vt::test
