// Reacts to the password form: live digest, the query and its verdict message, the
// show-password toggle. Keeps no state between actions; it reads the query object, the
// client identity and the server address from its owner each time.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>

#include "check_messages.h"
#include "check_view.h"

class CCheckController {
 public:
  // The references stay the owner's; the controller reads them when it acts.
  CCheckController(ICheckView& view, ICloudScan* const& queryObject,
                   const std::u16string& clientIdentity, const std::u16string& serverAddress,
                   const CheckMessages& messages);

  // Routes a command of an element of the form to its operation: 1 ComputeDigest, 2
  // RunQuery, 1005 OnPasswordCommand, 1006 OnDigestCommand, 3 OnShowPasswordCommand.
  // False, with nothing done, for any other element.
  bool OnCommand(UINT elementId);

  // Command of element 1; also the first step of the query and of typing.
  void ComputeDigest();
  // Query button, or Enter in either edit box.
  void RunQuery();
  // Password box: a typed character or Enter.
  void OnPasswordCommand();
  // Digest box: only Enter does anything.
  void OnDigestCommand();
  // Show-password check box toggled.
  void OnShowPasswordCommand();
  // The password box received the keyboard focus.
  void OnPasswordFocused();

 private:
  void ReportPasswordMissing();
  void SelectPassword();

  ICheckView& view_;
  ICloudScan* const& queryObject_;
  const std::u16string& clientIdentity_;
  const std::u16string& serverAddress_;
  const CheckMessages& messages_;
};
