#include "clients/client_envelope.h"

#include <cmath>

#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "platform/tables/work_area.h"
#include "print/client_texts.h"
#include "print/print_job.h"
#include "print/text_placement.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"

namespace vt {

std::optional<std::vector<std::string>> envelopeBlock(const tables::WorkArea& clients, bool unitedKingdom) {
  const std::string first = Trim(clientColumnText(clients, "FirstName"));
  const std::string last = Trim(clientColumnText(clients, "LastName"));
  const std::string address1 = Trim(clientColumnText(clients, "Address1"));
  const std::string address2 = Trim(clientColumnText(clients, "Address2"));
  const std::string city = Trim(clientColumnText(clients, "City"));
  const std::string state = clientColumnText(clients, "State");
  const std::string zip = clientColumnText(clients, "ZipCode");
  if (last.empty() || address1.empty() || city.empty() || AllTrim(zip).empty() ||
      (!unitedKingdom && AllTrim(state).empty()))
    return std::nullopt;
  std::vector<std::string> block{AllTrim(first + " " + last), address1};
  if (!address2.empty()) block.push_back(address2);
  if (unitedKingdom)
    block.push_back(city + "  " + Trim(FORMATZIPCODE(zip, settings())));
  else
    block.push_back(city + ", " + PadR(state, 3) + "  " + Trim(FORMATZIPCODE(zip, settings())));
  return block;
}

std::vector<EnvelopeLine> envelopeLines(const std::vector<std::string>& block, PrintOffset offset, int quarterTurns) {
  std::vector<EnvelopeLine> lines;
  PrintPoint at{static_cast<int>(std::lround(offset.x * 254)), static_cast<int>(std::lround(offset.y * 254))};
  const bool alongX = quarterTurns == 1 || quarterTurns == 3;
  for (size_t i = block.size(); i-- > 0;) {
    if (i + 1 < block.size()) (alongX ? at.x : at.y) += kEnvelopeLineStep;
    lines.push_back({at, block[i]});
  }
  return lines;
}

void PRINTCLIENTENVELOPE(tables::WorkArea& clients, std::optional<std::string_view> cClientCode) {
  if (cClientCode) {
    const size_t controlling = clients.orderNumber();
    clients.setOrder("ClientCode");
    clients.seek(tables::Value(PadR(*cClientCode, 8)));
    clients.setOrder(controlling);
  }
  const Settings& s = settings();
  const auto block = envelopeBlock(clients, s.lIsUnitedKingdom);
  if (!block) {
    ERRORMESSAGE("Incomplete Address Information!");
    return;
  }
  PrintJob job(true, false, s.nEnvelopeTray);
  if (!job) return;
  const PrintFont font{"Century", 14, false, false};
  bool first = true;
  for (const EnvelopeLine& line : envelopeLines(*block, s.aEnvelope, s.nRotateEnvelope)) {
    PRINTOUTAT(*job, PrintPoint(line.at), line.text, first ? std::optional<PrintFont>(font) : std::nullopt, 1,
               first ? s.nRotateEnvelope : 0);
    first = false;
  }
  if (job.close()) DING();
}

void PRINTCLIENTENVELOPE(std::optional<std::string_view> cClientCode) {
  if (tables::WorkArea* clients = dataTables().find("Clients")) PRINTCLIENTENVELOPE(*clients, cClientCode);
}

}  // namespace vt
