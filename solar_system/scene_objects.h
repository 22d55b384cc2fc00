#pragma once
// The scene object list and the Oort cloud. Start-up calls these now; their bodies come with that
// work.

void build_oort_cloud();
void create_oort_cloud_label();
