#pragma once

// Which contracts a report's picker offers; NoContract: the report has no contract box.
enum class ReportContracts { NoContract, Any, LeaseOut, Sublease };
