/* The operations the data source calls, in the order it first calls them,
 * each with the features of the source that fail without it. One table for
 * the source, the library checker (twapp check-library) and the build's
 * export lists: expand VXCAM_OPERATIONS with a macro X(name, features).
 * Plain C, no other header needed. */
#ifndef VXCAM_OPERATIONS_H
#define VXCAM_OPERATIONS_H

/* The source's features, as bits. */
#define VXCAM_FEATURE_LIST 0x01u      /* finding the cameras */
#define VXCAM_FEATURE_OPEN 0x02u      /* opening and closing a camera */
#define VXCAM_FEATURE_TRANSFER 0x04u  /* every transfer: the camera's frames, the image's size, a processed frame */
#define VXCAM_FEATURE_PREVIEW 0x08u   /* the live picture in the preview window */
#define VXCAM_FEATURE_SETTINGS 0x10u  /* the camera's own setting pages behind the window's buttons */
#define VXCAM_FEATURE_OPTIONAL 0x20u  /* the source goes on without it: no feature fails */

/* What every transfer needs. The source refuses a library that lacks any
 * operation of these features; without any other the source goes on, the
 * operation answering CAMERA_STATUS_NOT_SUPPORTED, and the feature it serves
 * is gone. */
#define VXCAM_FEATURES_REQUIRED (VXCAM_FEATURE_LIST | VXCAM_FEATURE_OPEN | VXCAM_FEATURE_TRANSFER)

/* X(name, features), one line per operation, with the one feature that fails
 * without it. The preview paints the frames a transfer takes, so it needs
 * every transfer's operations too. Without CameraPlay or CameraGetCapability
 * the camera opens, but no frame comes, or none fits the frame buffer that
 * the capability sizes. Without CameraSetTriggerMode the camera streams in
 * the mode the library opens it in. CameraStop belongs to closing a camera,
 * but without it the camera closes all the same. */
#define VXCAM_OPERATIONS(X)                                  \
    X(CameraSdkInit, VXCAM_FEATURE_OPTIONAL)                 \
    X(CameraEnumerateDevice, VXCAM_FEATURE_LIST)             \
    X(CameraIsOpened, VXCAM_FEATURE_OPTIONAL)                \
    X(CameraInit, VXCAM_FEATURE_OPEN)                        \
    X(CameraGetCapability, VXCAM_FEATURE_TRANSFER)           \
    X(CameraDisplayInit, VXCAM_FEATURE_PREVIEW)              \
    X(CameraSetDisplaySize, VXCAM_FEATURE_PREVIEW)           \
    X(CameraSetTriggerMode, VXCAM_FEATURE_OPTIONAL)          \
    X(CameraCreateSettingPage, VXCAM_FEATURE_SETTINGS)       \
    X(CameraSetActiveSettingSubPage, VXCAM_FEATURE_SETTINGS) \
    X(CameraShowSettingPage, VXCAM_FEATURE_SETTINGS)         \
    X(CameraGetImageResolution, VXCAM_FEATURE_TRANSFER)      \
    X(CameraPlay, VXCAM_FEATURE_TRANSFER)                    \
    X(CameraGetImageBuffer, VXCAM_FEATURE_TRANSFER)          \
    X(CameraImageProcess, VXCAM_FEATURE_TRANSFER)            \
    X(CameraImageOverlay, VXCAM_FEATURE_OPTIONAL)            \
    X(CameraDisplayRGB24, VXCAM_FEATURE_PREVIEW)             \
    X(CameraReleaseImageBuffer, VXCAM_FEATURE_TRANSFER)      \
    X(CameraGetFrameStatistic, VXCAM_FEATURE_OPTIONAL)       \
    X(CameraStop, VXCAM_FEATURE_OPTIONAL)                    \
    X(CameraUnInit, VXCAM_FEATURE_OPEN)

#endif /* VXCAM_OPERATIONS_H */
