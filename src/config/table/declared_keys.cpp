#include "config/table/declared_keys.h"

namespace kov::pat {
namespace {

constexpr DeclaredKey Marked(const wchar_t* name) { return {name, true}; }

// clang-format off
constexpr DeclaredKey kDirectXKeys[] = {
    L"UnderlayFormatSupported", L"LiveUnderlayFormatSupported", L"UseVnt0ImagingService", L"UseVnt0MedicalService",
    L"UseVnt0BriscaService", L"AllocVideoSurfaceMappable", L"UseLiveUndOnNoneVantrelVga", L"MaxSurfaceSizeX",
    L"MaxSurfaceSizeY", L"D3D9MaxTextureSizeX", L"D3D9MaxTextureSizeY", L"D3D10MaxTextureSizeX",
    L"D3D10MaxTextureSizeY", L"D3D11MaxTextureSizeX", L"D3D11MaxTextureSizeY", L"Vnt0Service",
    L"KeepPollingOnModeChanged", L"KeyingColorMatch", L"AllowLarklineUndLargerThanResolution",
    L"DXVersionSupportedByAllAdapters", L"UseDirect3D9ExWhenAvailable",
};

constexpr DeclaredKey kDebugKeys[] = {
    L"Debug", L"DebugThread", L"DebugCounter", L"DebugTypeWindow", L"DebugTypeIRQ", L"DebugTypeMutex",
    L"DebugTypePseudo", L"DebugTypeOldGanvik", L"DebugTypeWindowed", L"DebugTypeTorwen", L"DebugTypeWinRange",
    L"DebugTypePseudoThread", L"DebugTypeGrab", L"DebugTypeBench", L"DebugTypeCustom", L"DebugUseFile",
    Marked(L"TracersType"), Marked(L"TraceModules"), Marked(L"TraceHiddenModules"), Marked(L"TraceCategories_1"),
    Marked(L"TraceCategories_2"), Marked(L"TraceCategories_3"), Marked(L"TraceCategories_4"),
    Marked(L"TraceCategories_5"), Marked(L"TraceCategories_6"), Marked(L"TraceCategories_7"),
    Marked(L"TraceCategories_8"), Marked(L"TraceCategories_9"), Marked(L"TraceCategories_10"),
    Marked(L"TraceCategories_11"), Marked(L"TraceCategories_12"), Marked(L"TraceCategories_13"),
    Marked(L"TraceCategories_14"), Marked(L"TraceCategories_15"), L"FlushInFileAtEachTrace", L"TraceMaxFileSize",
    L"TraceHidden", L"DebugWinMessageTraceLevel", L"DumpIdTableAtAppFree", L"IncludeInternalObjects",
    L"InitializeMemory", L"DebugInternalError", L"OpenMsgDrvLog", L"DisablePauseTraces", L"OverwriteDebugTraceFile",
    L"UseInterSystemArchitecture", L"ForceNbCoreThreadsForMP", L"ShowErrorCode", L"StopOnErrCode", L"StopOnSub1ErrCode",
    L"StopOnSub2ErrCode", L"StopOnSub3ErrCode", L"DumpErrorCallStack", L"TracePrintMaxArrayItems", L"FirstId",
    L"ShowRegControlAssert",
};

constexpr DeclaredKey kGeneralKeys[] = {
    L"AcceleratedCalls", L"InitKeysAlwaysEnabled", L"GPUProcessing", L"BufTransferWithKov", L"BufTransferWithVnt0",
    L"BufTransferWithDirectX", L"BufTransferWithDib", L"BufTransferWithCompensation", L"RecycleKOVIDs",
    L"CopyWithBufTransfer", L"CopyByDriver", L"TestReadFromVideoToOnBoard", L"TestWriteFromOnBoardToVideo",
    L"TestReadFromHostToVideo", L"TestWriteFromVideoToHost", L"IgnoreMustSpecifiedFormat", L"UseMMX", L"UseSSE",
    L"UseSSE2", L"UseSSE3", L"UseSSE4", L"UseAVX", L"UseAVX2", L"CheckInternalHighLevelObjects", L"NeedLastPlatformUse",
    L"ReadWriteVideoCapsDefaultValue", L"UseInteractiveDialogs", L"PPCSupportsDisplay", L"FullErrorReporting",
    L"ForceHighBitClusterNode", L"DxVersion", L"SafeFloatingPointControl", L"UseDirectXHostAddress",
    L"RelativeAngleAlwaysCCWInImage", L"MeasScoreBackwardCompatibilityDeprecationReport",
    L"ModUseDeprecatedSolveAmbiguitiesFunction", L"ShowOldPrintMessageTitle", L"DisableDrawMissingGlyph",
    L"DoCheckFontMatch", L"ScanAllFonts", L"KOVIDTableSize", L"AsciiGraTextUsingISOLatin1", L"FixNPMErrorsWhenFounds",
    L"StopOnMismatch", L"EnableGlobalSequenceLock", L"SeparateKernelIfPossible",
    L"OpcodeVerificationInAVX2AnalyzeKernel", L"AVX2ConvolveU8ByS8InS16IsAvailable",
    L"AVX2ConvolveS8ByU8InS16IsAvailable", L"AVX2ConvolveS16ByS16InS16IsAvailable",
    L"AVX2ConvolveU16ByU16InU16IsAvailable", L"AVX2ConvolveS16ByS16InS32IsAvailable",
    L"AVX2ConvolveU16ByU16InU32IsAvailable", L"AVX2ConvolveU16ByS16InS32IsAvailable",
    L"AVX2ConvolveS32ByS32InS32IsAvailable", L"AVX2ConvolveF32ByF32InF32IsAvailable",
    L"AVX2ConvolveF64ByF64InF64IsAvailable", L"AVX2ConvolveF64ByF64InF64UseLineBuffer", L"AVX2Predefined3x3IsAvailable",
    L"NonPagedMemoryFrontier", L"RunningOnVirtualBox", L"LegacyCompensation", L"DefaultClusterNode", L"LibTiffEnabled",
    L"UseLibTiffRGBA", L"PNGStripAlphaChannel", L"PNGAllow_2_4_Depth", L"PNGAllowBackgound", L"PNGDefaultBackground",
    L"SupportsFlipBuffers", L"UseLegacyRawFormat", L"FileBasedGrab", L"InitialSleepTime", L"ShowExIndustries",
    L"XmlValidationType", L"ExLauncherQuietMode", L"RTThreadAllocMask",
};

constexpr DeclaredKey kDisplayKeys[] = {
    L"ShowDisplayModuleOnError", L"DefaultStateMachineType", L"NoDib", L"NoVnt0", L"UseDisplayControlPanel",
    L"ForceAsynchVnt0Transfer", L"UseTryCatchExceptions", L"UseKeyboardOnUserWindow", L"UseDrawDib",
    L"UseSurfaceLutInNoTearing", L"Default8Bits3BandsDispBufferFormat", L"UseHostOverlay", L"UseUserBufferForUnderlay",
    L"UseUserBufferForDDrawUnderlay", L"SafeModeEnabled", L"UseCreateOverUserBuffer", L"UseFlickerFreeBuffer",
    L"UseConvertToColorDIB", L"UseSoftwareComposition", L"UseHostEntryBuffer", L"UseUnderlay",
    L"UseUnderlayWithNearestNeighbor", L"UseDDrawUnderlaySurface", L"DDraw7UseVideoMemoryBuffer",
    L"D3D9UseVideoMemoryBuffer", L"D3D10UseVideoMemoryBuffer", L"D3D11UseVideoMemoryBuffer", L"D3D10GPUSupport",
    L"D3D11GPUSupport", L"UseVideoMemoryBuffer", L"ForceHostSchemeForHostUB", L"ForceHostSchemeForHostUBOnBrisca",
    L"UseDoubleBufferingScheme", L"UseUnderlayInDualHead", L"UseDDrawUnderlayInDualHead",
    L"SelectUserBufferDirectlyOnDisplay", L"UseMegaBuffer", L"UseDisplaySizeBuffer", L"FindQorBoard",
    L"KeepPollingOnPrimaryFailed", L"InitQuillonXGBoard", L"UseGigaColorScheme", L"MegaBufferLowLimit",
    L"MegaBufferLowLimitX", L"SurviveDXObjectAllocFailure", L"UsePrimarySurface", L"FindPciVideoDevice",
    L"ReadVideoDeviceFromRegistry", L"DisableDeviceCheck", L"DisableDeviceLost", L"DisableConfigChange",
    L"DisableCooperativeLevel", L"DeviceLostThreadPriority", L"DeviceLostThreadSleepTime",
    L"CheckDeviceLostThreadPriority", L"CheckDeviceLostThreadSleepTime", L"DescriptorLock", L"DisplayUsage",
    L"HookOnDeviceLosing", L"ConfigChangeThreadPriority", L"OverlayLutIn8BitWithUnd", L"DisableDirectxObjectMask",
    L"ClearAllAllocatedBuffer", L"AllowNoTearingIfCantGrabInVideo", L"AllocInternalBuffersOnDefaultHost", L"UseYCbCrHD",
    L"UseYCbCrSD", L"FreeLibraryOnAppFree", Marked(L"TransparentColor"), L"KeyingMode", L"ViewMode",
    L"ViewModeBitShift", L"WindowRange", L"DHTransferSynchFlag", L"PreferColorDisplayResolution", L"GDIOverlay",
    L"UseLiveUnderlay", L"UseLiveDDrawUnderlay", L"DefaultDisplayFormat", L"LockUnlockUnliveDDrawUnderlay",
    L"DefaultMegaDisplaySizeX", L"DefaultMegaDisplaySizeY", L"UpdateOnOverlayModified", L"Update", L"OverlayShow",
    L"Overlay", L"UpdateThreadPriority", L"ForceDisplayResolution", L"UpdateRateDivider", L"UpdateRate",
    L"CheckDatabaseCRC", L"StopUpdate", L"SmoothTransition", L"RecycleOldData", L"D3D9PrioritizeHostTransfer",
    L"D3D10PrioritizeHostTransfer", L"D3D11PrioritizeHostTransfer", L"UpdateTransferAsynchronous",
    L"UseFillDisplayMode", L"UseNearestNeighborInterpolationMode", L"UseFastInterpolationMode", L"DebugBackColor",
    L"AllowMultipleDispSelectWindows", L"InitialWindowPositionX", L"InitialWindowPositionY", L"ShowDisplayWindow",
    L"WindowRespondToKeyboard", L"WindowRespondToMouse", L"HandleSetCursorOnUserWindow", L"UseUnifiedZoom",
    L"PreciseZoomIncrement", L"ZoomIncrementValue", L"ExclusiveRestrictCursor", L"UseOldKOVWindowBehavior",
    L"UseBoundingRectForPanLimits", L"UseBoundingRectAsBufferRect", L"UseWindowZoom", L"UseWindowScrollBars",
    L"UseWindowTitleBar", L"UseWindowMenuBar", L"UseMaximizedMode", L"CenterImageOnMaximized", L"DefaultImplementation",
    L"MinimumZoomFactor", L"MaximumZoomFactor", L"SurfaceLutFlag", L"PropagateMinMaxForHostUserBufferRes",
    L"InitialWindowSizeX", L"InitialWindowSizeY", L"AdjustWindowSizeToPixel", L"DefaultVga",
    L"UpdateOnErasebkgndMessage", L"InvalidateRegionAfterUserRepaint", L"HandleMessages", L"UseRegistryForPCIAccess",
    L"DisableQorDeviceDetection", L"ResetCrtcsAfterDeviceDetection", L"HookCounterLimit", L"UpdateTransferMethod",
    L"DDrawAccelerationLevel", L"D3D9AccelerationLevel", L"D3D10AccelerationLevel", L"D3D11AccelerationLevel",
    L"LinuxVideoAccelerationLevel", L"SkipUpdateOnErrorPendingForUserTraceLevel", L"UseAsynchronousUpdates",
    L"UpdateOnBothMessages", L"UpdateOnBothMessagesDuringPaint", L"DosBoxMustBeOnTopOnInit",
    L"KovWindowSizeLimitedToBufferSize", L"FillColor", L"ROISupport", L"ContextualMenuEnabled",
    L"ContextualMenuInternal", L"TaskbarButton", L"TaskbarButtonOnFullScreen", L"ExtendedWindowStyle",
    L"BDTransferTypeExtraParam", L"BDTransferInterpolationMode", L"D3DNoTearing", L"D3DNoTearingAdvanced", L"NoTearing",
    L"NoTearingMode", L"NoTearingSkipMode", L"DDrawUnderlaySkipMode", L"CenterDisplay", L"DebugColor",
    L"VideoDeviceLost", L"ROIMustBeResetOnDefine", L"AuxComplexBufferDepth", L"ShowSchemeOnTitleBar", L"FastSelect",
    L"AutoIncrementWindowPosition", L"WindowAnnotations", L"RemoveFlickerOnWinDesktopGadget", L"InitAuxiliaryDisplay",
    L"DisplaySizedBufferIncrement", L"UseGDIToApplyLut", L"PropagateCalibrationToOverlay", L"PEncWaitField",
    L"PEncWaitLowLimit", L"PEncWaitHighLimit", L"DDrawSurfaceAddressMayChange", L"CanAllocNonPagedInVideoMemory",
    L"AddDXAttribToHostMemoryBuffer", L"UseGPUSystem", L"UseGPUBufTransfer", L"UseGPUBufClearBGR32",
    L"UseGPUBufCopyBGR32ToBGR32", L"UseGPUComposition", L"UseGPUBufTransferBitShift", L"UseGPUMono8Format",
    L"UseGPUMono16Format", L"UseGPUD3D9NoTearing", L"D3D10UseGPUSystem", L"D3D10UseGPUBufCopyBGR32ToBGR32",
    L"D3D10UseGPUBufTransferBitShift", L"D3D10UseGPUMono8Format", L"D3D10UseGPUMono16Format", L"D3D11UseGPUSystem",
    L"D3D11UseGPUBufCopyBGR32ToBGR32", L"D3D11UseGPUBufTransferBitShift", L"D3D11UseGPUMono8Format",
    L"D3D11UseGPUMono16Format", L"ClearDescriptorOnResetCRTC", L"UseSizeXForDescriptorPitch", L"UseCascadeForMoving",
    L"EnableOverlayVideoSchemesIn16bits", L"BriscaUseRealDXFormatWithoutGPU", L"AllowGraMessageWithNoUpdate",
    L"WaitForDeviceToBeRestore", L"SetGPUAccessOnlyForGPUBuffer", L"CheckCooperativeLevelTimeout",
    L"CheckCooperativeLevelInterval", L"WriteCombining", L"VantrelWriteCombining", L"SkipErasebkgndOnSetScheme",
    L"FastUnderlaySwitch", L"NonVantrelUseMono8Vid", L"NonVantrelUseUnderlay", L"EnableExclusiveMode",
    L"UseExclusiveOnLastMonitor", L"RemoveTaskBar", L"RestoreTaskBar", L"ForcePanToCenter", L"DesktopEnabledOnDevice0",
    L"DesktopEnabledOnDevice1", L"DesktopEnabledOnDevice2", L"DesktopEnabledOnDevice3", L"DesktopEnabledOnDevice4",
    L"DesktopEnabledOnDevice5", L"DesktopEnabledOnDevice6", L"DesktopEnabledOnDevice7", L"DesktopEnabledOnDevice8",
    L"DesktopEnabledOnDevice9", L"UseExclusiveAsAuxiliary", L"DoControlDisplaceWindows",
    L"AllowLarklineAuxiliaryWithoutDx7", L"DX7Support", L"ShowUpdateRate", L"ShowZoomFactor", L"UseMPForTransfers",
    L"UseDXFullScreenForNoTearingExclusive", L"UseDXFullScreenForExclusiveDisplay",
    L"BriscaUseDXFullScreenForExclusiveDisplay", L"MultiMonitorsDibStretchPatch", L"KOVConfigNoTearingKey",
    L"UseDDrawUnderlay", L"EmulateHarvix", L"EmulateGanvik2MC", L"WinCEInteractiveDesktop",
};

constexpr DeclaredKey kGpuKeys[] = {
    L"Processing", L"FpuPreserve", L"VertexProcessing", L"ForceGDIPresent", L"D3DDeviceType",
    L"ShaderCompilationErrors", L"ForceCompileProblematicShaders", L"UseDispControlLockUnlock", L"D3D9PresentDoNotWait",
    L"EnableGPUOnlyDevice",
};

constexpr DeclaredKey kTransferKeys[] = {
    L"DibFromDC", L"DibFromPtr", L"DirectX", L"DDraw7", L"D3D9", L"D3D10", L"D3D11", L"KOV", L"VNT0", L"Linux",
    L"LinuxDGA",
};

constexpr DeclaredKey kBus1394Keys[] = {
    L"SlowCamPresent", L"WriteParametersInBlock", L"AccessDelay", L"ReadBackEnable", L"ReadBackDelay",
    L"ClientBusResetThrPrio", L"CameraDetectBusResetThrPrio", L"CounterBusResetThrPrio", L"ClientHooksThrPrio",
    L"PseudoContGrabThrPrio", L"MasterThrPrio", L"SlaveThrPrio", L"DoBaseRegisterDump", L"BehavesLikeNewSony",
    L"SkipCameraReset", L"ReadWriteOutput", L"UseLinearLinkListBuffer", L"DirectlyAttachUserBuffer",
    L"BigEndian16bitGrab", L"Camera1394bMode", L"OpenMsgDrvLog", L"ResetCameraAfterDisablingTrigger",
    L"UpdateCameraListOnBusReset",
};

constexpr DeclaredKey kRemoteTransferKeys[] = {
    L"DibFromDC", L"DibFromPtr", L"DirectX", L"DDraw7", L"D3D9", L"D3D10", L"D3D11", L"KOV", L"VNT0", L"Linux",
};

constexpr DeclaredKey kGrabCKeys[] = {
    L"GrabContinuousError", L"ErrorColor", L"SkipLoadingKovgrabc", L"ForwardGrabCallIfLoadFailed",
    L"DrawPatternInPseudoGrabBuffer", L"EnhanceGrabBufferToVNT0",
};

constexpr DeclaredKey kLinuxKeys[] = {
    L"NoKovXvAdaptor", L"NoKovXorgExtension", L"NoXVideo", L"NoXSHM", L"UseXRender", L"UseXVideoOverlayAdaptor",
    L"UseXVideoBlitterAdaptor", L"UseXVideoTextureAdaptor", L"UseXVideoHQAdaptor", L"X11DisplayNumber",
    L"X11ScreenNumber", L"AllowXVideoInXinerama", L"DebugCURL", L"XorgAccelerationStatus", L"XorgExtentionInstaller",
    L"UseXvMono8", L"ForceUseXvOverlayFormat", L"UseTerminalForSudoCommand", L"AllowMouseRestrictionWithKovExtension",
    L"UseDefaultMouseRestriction", L"EnableSharedPixmap", L"ShowOnlySupportedModes", L"DoNotPaintWithXUserDisplay",
};

constexpr DeclaredKey kInteractiveUtilityKeys[] = {
    L"ColorAnalysisShowCIELABMatcher",
};

constexpr DeclaredKey kDistributedKovKeys[] = {
    L"IOCompletionThreadPoolCount", L"IOCompletionOverlappedAllocStep", L"HookThreadCount", L"HookThreadAllocStep",
    L"TemporaryFileCreationRetryCount", L"UnknownSizeOutParameterBlockSize", L"ServiceStatusReportInterval",
    L"ServiceMaxWaitForStatusReport", L"MaxSlaveEndWaitTime", L"WatchdogKickInterval", L"WatchdogResetCheck",
    L"WatchdogAllowedMissedKickCount", L"OpenPipeTimeout", L"SlaveListeningPortFirst", L"SlaveListeningPortLast",
    L"ServerListeningPort", L"ServerPassKey", L"DisableMono8DisplayOptimization", L"LoadSlaveInMaster",
    L"HookThreadMaxAvailableCount", L"HookThreadMaxTotalCount", L"ForceAsynchronousModeOnDisplay",
    L"ConnectionWatchdogDelay", L"ForceCompressionTypeOnDisplay", L"HookThreadAvailabilityTimeout",
    L"ConnectionTestInterval", L"SuspendConnectionTimeout", L"DefaultConnectionPort", L"MasterListeningPortFirst",
    L"MasterListeningPortLast", L"FirewallConfigured", L"FirewallConfiguredWithPorts", L"StopWaitTimeout",
    L"LimitSocketInitializationType", L"CleanupTimeout", L"UseAsynchronousTransferIfSupported",
    L"MaxSuccessiveSpawnedServerFail", L"DefaultDisplayMode", L"ForcedAddressLookupUse", L"IPMaximumPacketSize",
    L"IPRetryCount", L"IPRetryInterval", L"PCIeMaximumPacketSize", L"SHMMaximumPacketSize",
    L"ForceAsymmetricConnectionConfiguration", L"TCPReceiveBufferSize", L"TCPSendBufferSize", L"DKOVProtocol",
    L"SupportDKOVC", L"TCPReuseAddress", L"TCPConnectTimeout", L"PCIeConnectTimeout", L"SHMConnectTimeout",
    L"IncompatibleClientServerMask", L"AttachDebuggerPopup", L"MonitoringServerDefaultPort", L"MaxNodeNumber",
};

constexpr DeclaredKey kMpKeys[] = {
    L"SetNbCores", L"ForceMPDisabled", L"TrivialInitialization", L"UseMP", L"UseMPInternalForced",
    L"MaxNbCoresPerThread", L"MaxNbCoresPerThreadCopy", L"ForceOneCorePerThread", L"EnableActiveUserThread",
    L"SpinLoopCount", L"ProcessingPriority", L"CoreSharing", L"ThresholdsControlValue", L"BufferSizeRestriction",
    L"CoreParkingControl", L"CoreThrottlingControl",
};

constexpr DeclaredKey kDriverKeys[] = {
    L"DumpDriverLogsOnError", L"GigEVisionPacketSize", L"GigEVisionHeartBeatTimeout", L"RegisterPowerRequest",
    L"CheckDriverAndDLLVersion",
};

constexpr DeclaredKey kVntSightMonitorKeys[] = {
    L"ServiceMaxWaitForStatusReport", L"ServiceStatusReportInterval", L"CleanupTimeout", L"WatchdogResetCheck",
    L"WatchdogAllowedMissedKickCount", L"AttachDebuggerPopup",
};

constexpr DeclaredKey kAutoUpdateKeys[] = {
    L"AutoUpdateResume", L"AutoUpdateDebug", L"AutoUpdateDownloadTimeout", L"AutoUpdateFullLog",
    L"AutoUpdateFtpResponseTimeout", L"AutoUpdateReportIniError", L"UseAutoUpdateWebTest", L"AutoUpdateCheckTimeOut",
    L"AutoUpdateBootWait", L"AutoUpdateTimeOut", L"UseAutoUpdateIniTest", L"VerifyPartFile",
};

constexpr DeclaredKey kKovConfigKeys[] = {
    L"DKOVMonitoringSupport", L"KOVConfigVerbose", L"KovConfigAdvanced", L"KovConfigInternal",
    L"NonPagedMemoryThreshold", L"DKOVServerShowConsole", L"DKOVServerClusterType", L"VntDmaMemoryCheckerWaitTime",
    L"ProcessWaitTime", L"FixNPMErrorsWhenFounds", L"InternalMode", L"ShowTolvaneTemperature",
    L"ShowTolvaneCXPTemperature", L"ShowTolvaneProTemperature", L"ShowTolvaneCLHSTemperature",
    L"ShowTolvaneeVCLTemperature", L"TolvaneTemperatureInterval", L"TolvaneCXPTemperatureInterval",
    L"TolvaneCLHSTemperatureInterval", L"TolvaneProTemperatureInterval", L"TolvaneeVCLTemperatureInterval",
    L"RememberKovConfigDisposition", L"ForceUseOfCmdLine", L"EnableKovConfigMinSize", L"UseOldCmdLine", L"LogCmdLine",
};

constexpr DeclaredKey kKovDigKeys[] = {
    L"MaxNbFrameBuffers", L"PreDecompressBuffers", L"WindowsTimePeriod",
};
// clang-format on

// In the order of ConfigSection.
constexpr DeclaredSection kSections[] = {
    {L"DirectX", kDirectXKeys},
    {L"Debug", kDebugKeys},
    {L"General", kGeneralKeys},
    {L"Display", kDisplayKeys},
    {L"GPU", kGpuKeys},
    {L"TransferHostHost", kTransferKeys},
    {L"TransferHostVideo", kTransferKeys},
    {L"TransferVideoHost", kTransferKeys},
    {L"TransferVideoVideo", kTransferKeys},
    {L"1394", kBus1394Keys},
    {L"TransferRemoteHostRemoteHost", kRemoteTransferKeys},
    {L"GrabC", kGrabCKeys},
    {L"Linux", kLinuxKeys},
    {L"InteractiveUtility", kInteractiveUtilityKeys},
    {L"DistributedKOV", kDistributedKovKeys},
    {L"MP", kMpKeys},
    {L"Driver", kDriverKeys},
    {L"VntSightMonitor", kVntSightMonitorKeys},
    {L"AutoUpdate", kAutoUpdateKeys},
    {L"KOVConfig", kKovConfigKeys},
    {L"KOVDig", kKovDigKeys},
};

}  // namespace

std::span<const DeclaredSection, kDeclaredSectionCount> ConfigSectionTable() { return kSections; }

}  // namespace kov::pat
