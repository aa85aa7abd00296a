tessel_plugin(regionshadow SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionshadow_entry.cpp LIBS tessel_region ALIASES ${ALIASES_REGION} EXPORTS asr_s32)
